export { displayCopiesWork, makeDisplayCopy, type MadeCopy } from "./display-copy";
export { displayLimit, displaySize, sharperLimit } from "./size";
export { displaySurfaceAttribute, withFullPicture } from "./surface";
