// The Word panel: lists the documents open in Word, lets the user choose one and a page, and
// inserts the rendered edit there. Native failure texts are shown as they come.
import { memo, useEffect, useReducer, useState, type ReactNode } from "react";
import { AlertTriangle, CheckCircle2, FileText, Loader2 } from "lucide-react";
import { useI18n } from "../../lib/i18n";
import {
  SUCCESS_VIEW_MS,
  chosenDoc,
  initialWordPanelState,
  insertRender,
  listDocuments,
  nativeWordCommands,
  pageLimit,
  wordPanelReducer,
  type WordCommands,
} from "../../lib/word";

export interface WordPanelProps {
  image: string | null;
  onCapturePreview: () => Promise<string | null | undefined> | string | null | undefined;
  /** The native commands; tests pass stand-ins. */
  commands?: WordCommands;
}

const buttonClass =
  "w-full rounded-lg px-3 py-2 text-sm font-medium transition-colors disabled:cursor-not-allowed disabled:opacity-50";

/** The panel's plain action: retry, refresh and the list's refresh look and act alike. */
function SecondaryButton({ label, onClick }: { label: string; onClick: () => void }) {
  return (
    <button
      type="button"
      className={`${buttonClass} bg-zinc-100 hover:bg-zinc-200 dark:bg-zinc-800`}
      onClick={onClick}
    >
      {label}
    </button>
  );
}

function Centered({ children, testId }: { children: ReactNode; testId: string }) {
  return (
    <div
      className="flex animate-fade-in flex-col items-center gap-3 py-8 text-center text-sm [animation-duration:0.15s]"
      data-testid={testId}
    >
      {children}
    </div>
  );
}

/**
 * The page number field. While the field holds a number it cannot read yet (the "-" of "-2"), the
 * typed text stays: showing the page there would turn it into "1", and the next digit into "12".
 */
function PageField({ page, limit, onTyped }: { page: number; limit: number; onTyped: (value: string) => void }) {
  const [unreadable, setUnreadable] = useState(false);
  return (
    <input
      type="number"
      min={1}
      max={limit}
      value={unreadable ? "" : page}
      onChange={(event) => {
        const field = event.target;
        setUnreadable(field.value === "" && field.validity.badInput);
        onTyped(field.value);
      }}
      onBlur={() => setUnreadable(false)}
      className="w-16 rounded-md border border-zinc-300 px-2 py-1 dark:border-zinc-700 dark:bg-zinc-800"
      data-testid="word-page"
    />
  );
}

function WordPanelView({ image, onCapturePreview, commands = nativeWordCommands }: WordPanelProps) {
  const { t } = useI18n();
  const [state, dispatch] = useReducer(wordPanelReducer, initialWordPanelState);

  const list = () => {
    dispatch({ type: "list-started" });
    void listDocuments(commands).then(dispatch);
  };

  // Every opening lists afresh (the panel is created anew each time).
  useEffect(() => {
    let open = true;
    dispatch({ type: "list-started" });
    void listDocuments(commands).then((event) => open && dispatch(event));
    return () => {
      open = false;
    };
  }, []); // only on creation: a new opening makes a new panel

  useEffect(() => {
    if (state.status !== "success") return;
    const timer = window.setTimeout(() => dispatch({ type: "success-shown" }), SUCCESS_VIEW_MS);
    return () => window.clearTimeout(timer);
  }, [state.status]);

  const insert = () => {
    if (!state.selectedPath || !image) return;
    dispatch({ type: "insert-started" });
    void insertRender(state, onCapturePreview, commands).then(dispatch);
  };

  const doc = chosenDoc(state);
  const limit = pageLimit(doc);

  let body: ReactNode = null;
  switch (state.status) {
    case "idle":
      break;
    case "loading":
    case "inserting":
      body = (
        <Centered testId={`word-${state.status}`}>
          <Loader2 className="h-6 w-6 animate-spin text-accent" />
          <span>{t(state.status === "loading" ? "searchingWord" : "insertingWord")}</span>
        </Centered>
      );
      break;
    case "error":
      body = (
        <Centered testId="word-error">
          <AlertTriangle className="h-6 w-6 text-amber-500" />
          <p className="break-words text-red-600 dark:text-red-400" data-testid="word-error-text">
            {state.errorText || t("wordConnectionError")}
          </p>
          <SecondaryButton label={t("retry")} onClick={list} />
        </Centered>
      );
      break;
    case "success":
      body = (
        <Centered testId="word-success">
          <CheckCircle2 className="h-8 w-8 text-accent" />
          <span>{t("insertWordSuccess")}</span>
        </Centered>
      );
      break;
    case "docs-loaded":
      body =
        state.docs.length === 0 ? (
          <Centered testId="word-no-docs">
            <FileText className="h-6 w-6 text-zinc-400" />
            <p className="font-medium">{t("noWordDocs")}</p>
            <p className="text-xs text-zinc-500">{t("openWordAndRetry")}</p>
            <SecondaryButton label={t("refresh")} onClick={list} />
          </Centered>
        ) : (
          <div className="flex animate-fade-in flex-col gap-4 text-sm" data-testid="word-form">
            <div>
              <p className="mb-1 text-xs font-medium text-zinc-500">{t("document")}</p>
              <div className="flex max-h-32 flex-col gap-1 overflow-y-auto">
                {state.docs.map((d) => {
                  const chosen = d === doc;
                  return (
                    <button
                      key={d.path}
                      type="button"
                      aria-pressed={chosen}
                      onClick={() => dispatch({ type: "document-chosen", path: d.path })}
                      className={`rounded-lg border px-2 py-1.5 text-left ${
                        chosen
                          ? "border-accent bg-accent/10 text-accent"
                          : "border-zinc-200 hover:bg-zinc-50 dark:border-zinc-700 dark:hover:bg-zinc-800"
                      }`}
                    >
                      <span className="block truncate font-medium">{d.name}</span>
                      <span className="block text-xs text-zinc-500">
                        {d.pages} {t("pages")}
                      </span>
                    </button>
                  );
                })}
              </div>
            </div>
            <label className="flex flex-col gap-1">
              <span className="text-xs font-medium text-zinc-500">{t("pageNumber")}</span>
              <span className="flex items-center gap-2">
                <PageField page={state.page} limit={limit} onTyped={(value) => dispatch({ type: "page-typed", value })} />
                <span data-testid="word-page-limit">
                  {t("of")} {limit}
                </span>
              </span>
            </label>
            {doc && (
              <p className="text-xs text-zinc-600 dark:text-zinc-400" data-testid="word-insert-desc">
                {t("wordInsertDesc", { page: state.page, doc: doc.name })}
              </p>
            )}
            <button
              type="button"
              disabled={!state.selectedPath}
              onClick={insert}
              className={`${buttonClass} bg-accent text-white hover:bg-teal-700`}
            >
              {t("insertIntoWord")}
            </button>
            <SecondaryButton label={t("refreshList")} onClick={list} />
            <p className="text-xs text-zinc-500">{t("wordNote")}</p>
          </div>
        );
      break;
  }

  return (
    <aside
      className="flex w-64 shrink-0 flex-col gap-3 overflow-y-auto border-l border-zinc-200 bg-white p-4 dark:border-zinc-800 dark:bg-zinc-900"
      data-testid="word-panel"
    >
      <h3 className="text-sm font-semibold">{t("bringToWord")}</h3>
      {body}
    </aside>
  );
}

/** Re-renders only when a property changes. */
export const WordPanel = memo(WordPanelView);
