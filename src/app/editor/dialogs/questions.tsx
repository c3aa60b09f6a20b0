// The editor's questions: a capture taken in the background, a new picture while edits are
// active, reset all, remove the mockup.

import { useI18n } from "../../lib/i18n";
import type { EditorAction } from "../../lib/editor";
import { ButtonRow, DialogButton, DialogFrame, StackedButtons } from "./dialog-frame";

type Dispatch = (action: EditorAction) => void;

export function BackgroundCapturePrompt({ dispatch }: { dispatch: Dispatch }) {
  const { t } = useI18n();
  const answer = (a: "openEditor" | "later" | "laterMinimize") => dispatch({ type: "promptAnswer", answer: a });
  return (
    <DialogFrame title={t("backgroundCaptureTitle")} text={t("backgroundCaptureDesc")} testId="background-prompt">
      <StackedButtons>
        <DialogButton look="accent" full onClick={() => answer("openEditor")}>
          {t("openEditor")}
        </DialogButton>
        <DialogButton look="plain" full onClick={() => answer("later")}>
          {t("later")}
        </DialogButton>
        <DialogButton look="outline" full onClick={() => answer("laterMinimize")}>
          {t("laterMinimize")}
        </DialogButton>
      </StackedButtons>
    </DialogFrame>
  );
}

export function ActiveEditsQuestion({ dispatch }: { dispatch: Dispatch }) {
  const { t } = useI18n();
  const answer = (a: "keepEdits" | "startFresh" | "cancel") => dispatch({ type: "activeEditsAnswer", answer: a });
  return (
    <DialogFrame title={t("activeEdits")} text={t("activeEditsDesc")} testId="active-edits">
      <StackedButtons>
        <DialogButton look="accent" full onClick={() => answer("keepEdits")}>
          {t("keepEdits")}
        </DialogButton>
        <DialogButton look="outline" full onClick={() => answer("startFresh")}>
          {t("startFresh")}
        </DialogButton>
        <DialogButton look="plain" full onClick={() => answer("cancel")}>
          {t("cancel")}
        </DialogButton>
      </StackedButtons>
    </DialogFrame>
  );
}

export function ResetQuestion({ dontAsk, dispatch }: { dontAsk: boolean; dispatch: Dispatch }) {
  const { t } = useI18n();
  return (
    <DialogFrame title={t("resetAll")} text={t("resetAllConfirmDesc")} testId="reset-question">
      <label className="mt-3 flex cursor-pointer items-center gap-2 text-xs text-zinc-600 dark:text-zinc-300">
        <input
          type="checkbox"
          className="accent-accent"
          checked={dontAsk}
          onChange={(e) => dispatch({ type: "setResetDontAsk", value: e.target.checked })}
        />
        {t("dontAskAgain")}
      </label>
      <StackedButtons>
        <DialogButton look="accent" full onClick={() => dispatch({ type: "resetAnswer", confirm: true })}>
          {t("resetAll")}
        </DialogButton>
        <DialogButton look="plain" full onClick={() => dispatch({ type: "resetAnswer", confirm: false })}>
          {t("cancel")}
        </DialogButton>
      </StackedButtons>
    </DialogFrame>
  );
}

export function RemoveMockupQuestion({ dispatch }: { dispatch: Dispatch }) {
  const { t } = useI18n();
  return (
    <DialogFrame title={t("removeMockup")} text={t("removeMockupWarning")} compact testId="remove-mockup">
      <ButtonRow>
        <DialogButton look="outline" onClick={() => dispatch({ type: "removeMockupAnswer", remove: false })}>
          {t("cancel")}
        </DialogButton>
        <DialogButton look="dark" onClick={() => dispatch({ type: "removeMockupAnswer", remove: true })}>
          {t("remove")}
        </DialogButton>
      </ButtonRow>
    </DialogFrame>
  );
}
