// The source-code formatter, loaded on first use: the standalone build and only the plugins
// the chosen parser needs (the script parser also needs the script printer).
import type { Plugin } from "prettier";
import type { Formatter, FormatterParser } from "./prettify";

type PluginModule = Plugin | { default: Plugin };

const pluginLoaders: Record<FormatterParser, () => Promise<PluginModule>[]> = {
  babel: () => [import("prettier/plugins/babel"), import("prettier/plugins/estree")],
  html: () => [import("prettier/plugins/html")],
  css: () => [import("prettier/plugins/postcss")],
};

const loadedPlugins = new Map<FormatterParser, Promise<Plugin[]>>();

function pluginsFor(parser: FormatterParser): Promise<Plugin[]> {
  let plugins = loadedPlugins.get(parser);
  if (!plugins) {
    plugins = Promise.all(pluginLoaders[parser]()).then((modules) =>
      modules.map((module) => ("default" in module ? module.default : module) as Plugin),
    );
    plugins.catch(() => loadedPlugins.delete(parser)); // a failed load may be tried again
    loadedPlugins.set(parser, plugins);
  }
  return plugins;
}

export const formatWithPrettier: Formatter = async (text, parser) => {
  const [{ format }, plugins] = await Promise.all([import("prettier/standalone"), pluginsFor(parser)]);
  return format(text, { parser, plugins });
};
