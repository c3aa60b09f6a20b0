// The code snippet panel: reads the text in the picture, shows it as code (with its language)
// or as plain text, re-formats it on request and copies it.
import { memo, useEffect, useState, type ReactNode } from "react";
import { AlertTriangle, Check, Copy, HelpCircle, Loader2, Sparkles, XCircle } from "lucide-react";
import { useI18n } from "../../lib/i18n";
import { detectLanguage, looksLikeCode, prettify, type Formatter } from "../../lib/code";
import { createTesseractWorker, startRecognition, type CreateRecognitionWorker } from "../../lib/ocr";

export interface CodeSnippetPanelProps {
  image: string;
  /** The recognition engine and the formatter; tests pass stand-ins. */
  createWorker?: CreateRecognitionWorker;
  format?: Formatter;
  writeClipboard?: (text: string) => Promise<void>;
}

/** How long the copy button shows "Copied". */
export const COPIED_VIEW_MS = 1500;

type Tab = "code" | "text";
type Status = "loading" | "done" | "error";

const loadFormatter: Formatter = async (text, parser) =>
  (await import("../../lib/code/formatter")).formatWithPrettier(text, parser);
const clipboardWrite = (text: string) => navigator.clipboard.writeText(text);

function Notice({ icon, children, testId }: { icon: ReactNode; children: ReactNode; testId: string }) {
  return (
    <div
      className="flex animate-fade-in flex-col items-center gap-2 py-8 text-center text-sm [animation-duration:0.15s]"
      data-testid={testId}
    >
      {icon}
      {children}
    </div>
  );
}

function CodeSnippetPanelView({
  image,
  createWorker = createTesseractWorker,
  format = loadFormatter,
  writeClipboard = clipboardWrite,
}: CodeSnippetPanelProps) {
  const { t } = useI18n();
  const [tab, setTab] = useState<Tab>("code");
  const [status, setStatus] = useState<Status>("loading");
  const [text, setText] = useState("");
  const [isCode, setIsCode] = useState(false);
  const [copied, setCopied] = useState(false);
  const [formatting, setFormatting] = useState(false);

  useEffect(() => {
    setStatus("loading");
    setText("");
    setIsCode(false);
    setCopied(false);
    // Cancelled when the picture changes or the panel closes: a late result is dropped.
    return startRecognition(image, createWorker, (outcome) => {
      if (outcome.status === "error") {
        setStatus("error");
        return;
      }
      setText(outcome.text);
      setIsCode(outcome.text !== "" && looksLikeCode(outcome.text));
      setStatus("done");
    });
  }, [image, createWorker]);

  useEffect(() => {
    if (!copied) return;
    const timer = window.setTimeout(() => setCopied(false), COPIED_VIEW_MS);
    return () => window.clearTimeout(timer);
  }, [copied]);

  const runPrettify = async () => {
    setFormatting(true);
    try {
      setText(await prettify(text, format));
    } finally {
      setFormatting(false);
    }
  };

  const copy = () => {
    writeClipboard(text).then(
      () => setCopied(true),
      () => undefined, // a refused copy changes nothing
    );
  };

  let body: ReactNode;
  if (status === "loading") {
    body = (
      <Notice testId="code-loading" icon={<Loader2 className="h-6 w-6 animate-spin text-accent" />}>
        <span>{t("analyzingImage")}</span>
      </Notice>
    );
  } else if (status === "error") {
    body = (
      <Notice testId="code-error" icon={<AlertTriangle className="h-6 w-6 text-amber-500" />}>
        <span>{t("imageAnalysisError")}</span>
      </Notice>
    );
  } else if (text === "") {
    body = (
      <Notice testId="code-no-text" icon={<XCircle className="h-6 w-6 text-zinc-400" />}>
        <span>{t("noTextDetected")}</span>
      </Notice>
    );
  } else if (tab === "code" && !isCode) {
    body = (
      <Notice testId="code-no-code" icon={<HelpCircle className="h-6 w-6 text-zinc-400" />}>
        <span className="font-medium">{t("noCodeDetected")}</span>
        <span className="text-xs text-zinc-500">{t("tryTextMode")}</span>
      </Notice>
    );
  } else {
    body = (
      <div className="flex animate-fade-in flex-col gap-2" data-testid="code-result">
        <div className="flex items-center justify-between gap-1">
          <span className="min-w-0 truncate text-xs font-semibold tracking-wide text-zinc-500" data-testid="code-label">
            {tab === "code" ? detectLanguage(text).toUpperCase() : `${text.length} ${t("characters")}`}
          </span>
          <span className="flex shrink-0 items-center">
            {tab === "code" && (
              <button
                type="button"
                disabled={formatting}
                onClick={() => void runPrettify()}
                className="flex items-center gap-1 rounded-md px-1.5 py-1 text-xs font-medium hover:bg-zinc-100 disabled:opacity-50 dark:hover:bg-zinc-800"
              >
                {formatting ? <Loader2 className="h-3.5 w-3.5 animate-spin" /> : <Sparkles className="h-3.5 w-3.5" />}
                {t("prettify")}
              </button>
            )}
            <button
              type="button"
              onClick={copy}
              className="flex items-center gap-1 rounded-md px-1.5 py-1 text-xs font-medium hover:bg-zinc-100 dark:hover:bg-zinc-800"
            >
              {copied ? <Check className="h-3.5 w-3.5 text-accent" /> : <Copy className="h-3.5 w-3.5" />}
              {t(copied ? "copied" : "copy")}
            </button>
          </span>
        </div>
        <pre
          className="max-h-[60vh] overflow-auto rounded-lg bg-zinc-100 p-3 font-mono text-xs break-all whitespace-pre-wrap dark:bg-zinc-800"
          data-testid="code-text"
        >
          {text}
        </pre>
      </div>
    );
  }

  const tabClass = (name: Tab) =>
    `flex-1 rounded-md px-2 py-1 text-xs font-medium ${tab === name ? "bg-white text-accent shadow-sm dark:bg-zinc-700" : "text-zinc-500"}`;

  return (
    <aside
      className="flex w-64 shrink-0 flex-col gap-3 overflow-y-auto border-l border-zinc-200 bg-white p-4 dark:border-zinc-800 dark:bg-zinc-900"
      data-testid="code-snippet-panel"
    >
      <div className="flex gap-1 rounded-lg bg-zinc-100 p-1 dark:bg-zinc-800" role="tablist">
        <button
          type="button"
          role="tab"
          aria-selected={tab === "code"}
          className={tabClass("code")}
          onClick={() => setTab("code")}
        >
          {t("code")}
        </button>
        <button
          type="button"
          role="tab"
          aria-selected={tab === "text"}
          className={tabClass("text")}
          onClick={() => setTab("text")}
        >
          {t("text")}
        </button>
      </div>
      {body}
    </aside>
  );
}

/** Re-renders only when the picture (or a stand-in) changes; each new picture is read afresh. */
export const CodeSnippetPanel = memo(CodeSnippetPanelView);
