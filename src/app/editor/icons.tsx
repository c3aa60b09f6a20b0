import { Code, Crop, FileText, Image, Layers, Smartphone, type LucideIcon } from "lucide-react";
import type { ToolIcon } from "../lib/editor";

/** The drawing of each tool icon name. */
export const toolIcons: Record<ToolIcon, LucideIcon> = {
  image: Image,
  crop: Crop,
  device: Smartphone,
  code: Code,
  layers: Layers,
  file: FileText,
};
