import { useEffect } from "react";

/**
 * Makes the document and body backgrounds transparent while the calling component is mounted, so a
 * transparent window shows the desktop wherever the page draws nothing. The previous inline values
 * come back on unmount.
 */
export function useTransparentDocument(): void {
  useEffect(() => {
    const html = document.documentElement.style;
    const body = document.body.style;
    const previous = { html: html.background, body: body.background };
    html.background = "transparent";
    body.background = "transparent";
    return () => {
      html.background = previous.html;
      body.background = previous.body;
    };
  }, []);
}
