import "./globals.css";

// The page's code is fetched by the document's one small script and runs after the document
// has loaded: the engine starts drawing frames meanwhile instead of after all of it.
void import("./main-page").then(({ startMainPage }) => startMainPage());
