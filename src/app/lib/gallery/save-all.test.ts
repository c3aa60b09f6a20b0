import { describe, expect, it } from "vitest";
import { saveAllFiles } from "./save-all";

describe("saveAllFiles", () => {
  it("names every item by prefix and timestamp, in list order, keeping the data", () => {
    const items = [
      { dataUrl: "data:image/jpeg;base64,AAA", timestamp: 1700000000002 },
      { dataUrl: "data:image/jpeg;base64,BBB", timestamp: 1700000000001 },
    ];
    expect(saveAllFiles(items, "editada_")).toEqual([
      { dataUrl: "data:image/jpeg;base64,AAA", fileName: "editada_1700000000002.png" },
      { dataUrl: "data:image/jpeg;base64,BBB", fileName: "editada_1700000000001.png" },
    ]);
    expect(saveAllFiles(items, "mock_").map((f) => f.fileName)).toEqual(["mock_1700000000002.png", "mock_1700000000001.png"]);
  });
});
