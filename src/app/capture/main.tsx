import "../globals.css";
import { renderPage } from "../components/root-layout";
import { CaptureOverlay } from "./capture-overlay";

renderPage(<CaptureOverlay />);
