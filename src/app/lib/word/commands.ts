// The two native Word commands through the desktop bridge.
import { invoke } from "../desktop";
import type { WordCommands } from "./panel-state";

export const nativeWordCommands: WordCommands = {
  listWordDocs: () => invoke("list_word_docs"),
  insertIntoWord: (args) => invoke("insert_into_word", { ...args }),
};
