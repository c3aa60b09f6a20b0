import "../globals.css";
import { renderPage } from "../components/root-layout";
import { FloatingWidget } from "./floating-widget";

renderPage(<FloatingWidget />);
