// The profile segment a canvas writes, dropped from tiles when it is sRGB and kept otherwise.

import { describe, expect, it } from "vitest";
import { jpeg, profileSegment, tagged, url, utf16 } from "./profile-fixtures";
import { withoutSrgbProfile } from "./tile-picture";

describe("withoutSrgbProfile", () => {
  it.each<[string, string, string]>([
    ["drops an sRGB profile described in UTF-16", url(tagged(profileSegment(utf16("sRGB")))), url(jpeg)],
    ["drops an sRGB profile described in ASCII", url(tagged(profileSegment(Array.from("sRGB IEC61966-2.1", (c) => c.charCodeAt(0))))), url(jpeg)],
    ["keeps any other profile", url(tagged(profileSegment(utf16("Display P3")))), url(tagged(profileSegment(utf16("Display P3"))))],
    ["leaves a JPEG without a profile as it is", url(jpeg), url(jpeg)],
    ["leaves a PNG as it is", "data:image/png;base64,iVBORw0KGgo=", "data:image/png;base64,iVBORw0KGgo="],
    ["leaves data that does not decode as it is", "data:image/jpeg;base64,!!", "data:image/jpeg;base64,!!"],
    ["leaves a segment that runs past the data as it is", url(tagged(profileSegment(utf16("sRGB"))).subarray(0, 40)), url(tagged(profileSegment(utf16("sRGB"))).subarray(0, 40))],
  ])("%s", (_name, given, expected) => {
    expect(withoutSrgbProfile(given)).toBe(expected);
  });

});
