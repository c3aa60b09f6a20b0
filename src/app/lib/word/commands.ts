// The two native Word commands through the desktop bridge.
import { invoke } from "../desktop";
import type { WordCommands, WordDoc } from "./panel-state";

export const nativeWordCommands: WordCommands = {
  listWordDocs: () => invoke<WordDoc[]>("list_word_docs"),
  insertIntoWord: (args) => invoke<null>("insert_into_word", { ...args }),
};
