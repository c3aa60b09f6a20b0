export { displayCopiesWork, makeDisplayCopy, prepareDisplayCopies, type MadeCopy } from "./display-copy";
export { displayLimit, displaySize, sharperLimit } from "./size";
export { displaySurfaceAttribute, withFullPicture } from "./surface";
export { afterPictureShown, pictureShown } from "./shown";
export { claimDisplayCopy, receiveDisplayCopy } from "./host-copy";
