// The main window's page: header, sidebar, views and the editor's dialogs over one store.

import { useCallback, useMemo, useRef } from "react";
import { sendToBackground } from "../lib/background";
import { editParamKeys, type EditParams } from "../lib/edit/params";
import {
  selectMainContent,
  selectShowsPicture,
  sidePanelFor,
  type EditorAction,
  type EditorState,
  type GalleryEdit,
} from "../lib/editor";
import { renderEditedImage } from "../lib/render";
import { storageKeys } from "../lib/storage";
import { ExportModal } from "./dialogs/export-modal";
import { ActiveEditsQuestion, BackgroundCapturePrompt, RemoveMockupQuestion, ResetQuestion } from "./dialogs/questions";
import { Header } from "./header";
import { useDownloadFailures } from "./download-failures";
import { useAutosave, useCaptureEvents, useDarkClass, usePasteImage, useUndoRedo } from "./hooks";
import { useGalleriesAhead } from "../galleries/use-tile-thumbnails";
import { MainArea } from "./main-area";
import { ContextMenu, ToastView } from "./overlays";
import {
  CanvasPreview,
  CodeSnippetPanel,
  CropSlot,
  GallerySlot,
  MockupPanel,
  PropertiesPanel,
  SettingsSlot,
  TemplatesPanel,
  WordPanel,
} from "./parts";
import { editorDeps, readSetting } from "./services";
import { Sidebar } from "./sidebar";
import { RenameTemplateDialog, SaveTemplateDialog } from "./panels/templates-dialogs";
import { BackgroundLifecycle } from "../settings/background-lifecycle";
import { ShortcutConfigModal } from "../shortcut/shortcut-config-modal";
import { useInAppShortcut } from "../shortcut/use-in-app-shortcut";
import { useEditorStore } from "./use-editor-store";

type Dispatch = (action: EditorAction) => void;

type Setters = { [K in keyof EditParams as `on${Capitalize<K>}Change`]: (value: EditParams[K]) => void };

/** `onBgTypeChange` … `onMockupColorChange`: one setter per field. */
function fieldSetters(dispatch: Dispatch): Setters {
  const out: Record<string, (value: unknown) => void> = {};
  for (const key of editParamKeys) {
    const name = `on${key.charAt(0).toUpperCase()}${key.slice(1)}Change`;
    out[name] = (value) => dispatch({ type: "setParam", key, value } as EditorAction);
  }
  return out as Setters;
}

export function Editor() {
  // The in-app shortcut's held keys and capture latch live in its hook, made after the store.
  const shortcutRefs = useRef<ReturnType<typeof useInAppShortcut> | null>(null);
  const contentRef = useRef<HTMLDivElement | null>(null);
  const wrapperRef = useRef<HTMLDivElement | null>(null);
  const { state, store } = useEditorStore(() =>
    editorDeps(
      {
        clearHeldKeys: () => shortcutRefs.current?.pressedRef.current.clear(),
        releaseLatch: () => {
          if (shortcutRefs.current) shortcutRefs.current.triggeredRef.current = false;
        },
      },
      () => void sendToBackground(),
      () => ({ contentNode: contentRef.current, wrapperNode: wrapperRef.current }),
    ),
  );
  const dispatch = store.dispatch;
  const setCapturing = useCallback((capturing: boolean) => dispatch({ type: "setCapturing", capturing }), [dispatch]);
  const inAppShortcut = useInAppShortcut(state.shortcut, state.capturing, state.showShortcutConfig, setCapturing);
  shortcutRefs.current = inAppShortcut;

  const { canUndo, canRedo, handleUndo, handleRedo } = useUndoRedo(state.history, dispatch);
  useAutosave(state.image, state.params, state.dark, () =>
    dispatch({ type: "toast", toast: { key: "saveImageError" } }),
  );
  useDarkClass(state.dark);
  useCaptureEvents(dispatch);
  useDownloadFailures(dispatch);
  const takeImage = useCallback((dataUrl: string) => dispatch({ type: "incomingImage", dataUrl }), [dispatch]);
  usePasteImage(takeImage);
  useGalleriesAhead(state.lists.captures, state.lists.edits, state.lists.mocks);

  // The Word panel's picture: the same render the editor's work uses, of the state as it is now.
  const capturePreview = useCallback(() => {
    const { image, params } = store.getState();
    return renderEditedImage({ image, params, contentNode: contentRef.current, wrapperNode: wrapperRef.current }, 1);
  }, [store]);

  const setters = useMemo(() => fieldSetters(dispatch), [dispatch]);
  // Stable, so the preview renders again only when what it shows changes.
  const previewHandlers = useMemo(
    () => ({
      onCanvasBgChange: setters.onCanvasBgChange,
      onClose: () => dispatch({ type: "clearImage" }),
    }),
    [setters, dispatch],
  );
  const closeMenu = useCallback(() => dispatch({ type: "closeContextMenu" }), [dispatch]);

  return (
    <div className="flex h-screen flex-col bg-white text-zinc-900 dark:bg-zinc-950 dark:text-zinc-100">
      <Header
        view={state.view}
        dark={state.dark}
        canUndo={canUndo}
        canRedo={canRedo}
        onUndo={handleUndo}
        onRedo={handleRedo}
        onView={(view) => dispatch({ type: "setView", view })}
        onSave={() => dispatch({ type: "save", from: "header" })}
        onSaveTemplate={() => dispatch({ type: "openTemplateSave" })}
        onCopy={() => dispatch({ type: "copy" })}
        onExport={() => dispatch({ type: "openExport" })}
        onToggleDark={() => dispatch({ type: "toggleDark" })}
      />
      <div className="flex min-h-0 flex-1">
        <Sidebar
          tool={state.tool}
          onTool={(tool) => dispatch({ type: "selectTool", tool })}
          onSettings={() => dispatch({ type: "setView", view: "settings" })}
        />
        <ViewArea
          state={state}
          dispatch={dispatch}
          setters={setters}
          previewHandlers={previewHandlers}
          contentRef={contentRef}
          wrapperRef={wrapperRef}
          capturePreview={capturePreview}
        />
      </div>

      {state.contextMenu ? (
        <ContextMenu
          at={state.contextMenu}
          mock={state.params.mockupDevice !== null}
          onClose={closeMenu}
          onSave={() => dispatch({ type: "save", from: "contextMenu" })}
        />
      ) : null}
      {state.dialogs.removeMockupOpen ? <RemoveMockupQuestion dispatch={dispatch} /> : null}
      {state.dialogs.cropOpen && state.image ? (
        <CropSlot
          image={state.image}
          onCrop={(dataUrl) => dispatch({ type: "cropApplied", dataUrl })}
          onClose={() => dispatch({ type: "cropClosed" })}
        />
      ) : null}
      {state.toast ? <ToastView toast={state.toast} /> : null}
      {state.dialogs.exportOpen && state.image ? (
        <ExportModal
          fileName={state.fileName}
          busy={state.dialogs.exportBusy}
          onExport={(request) => dispatch({ type: "export", request })}
          onClose={() => dispatch({ type: "closeExport" })}
        />
      ) : null}
      {state.dialogs.activeEdits ? <ActiveEditsQuestion dispatch={dispatch} /> : null}
      {state.dialogs.resetOpen ? <ResetQuestion dontAsk={state.dialogs.resetDontAsk} dispatch={dispatch} /> : null}
      {state.dialogs.backgroundPrompt ? <BackgroundCapturePrompt dispatch={dispatch} /> : null}
      {state.templates.saveOpen ? (
        <SaveTemplateDialog
          name={state.templates.saveText}
          onNameChange={(text) => dispatch({ type: "setTemplateSaveText", text })}
          onCancel={() => dispatch({ type: "cancelTemplateSave" })}
          onSave={() => dispatch({ type: "confirmTemplateSave" })}
        />
      ) : null}
      {state.templates.rename ? (
        <RenameTemplateDialog
          name={state.templates.rename.text}
          onNameChange={(text) => dispatch({ type: "setTemplateRenameText", text })}
          onCancel={() => dispatch({ type: "cancelTemplateRename" })}
          onSave={() => dispatch({ type: "confirmTemplateRename" })}
        />
      ) : null}
      <BackgroundLifecycle />
      {state.showShortcutConfig ? (
        <ShortcutConfigModal
          onConfirm={(text) => {
            dispatch({ type: "setShortcut", shortcut: text });
            dispatch({ type: "setShowShortcutConfig", show: false });
          }}
        />
      ) : null}
    </div>
  );
}

function ViewArea({
  state,
  dispatch,
  setters,
  previewHandlers,
  contentRef,
  wrapperRef,
  capturePreview,
}: {
  state: EditorState;
  dispatch: Dispatch;
  setters: Setters;
  previewHandlers: { onCanvasBgChange: Setters["onCanvasBgChange"]; onClose: () => void };
  contentRef: React.RefObject<HTMLDivElement | null>;
  wrapperRef: React.RefObject<HTMLDivElement | null>;
  capturePreview: () => Promise<string | null>;
}) {
  const { view } = state;
  if (view === "capturas" || view === "editadas" || view === "mocks") {
    const items =
      view === "capturas" ? state.lists.captures : view === "editadas" ? state.lists.edits : state.lists.mocks;
    return (
      <div
        key={view}
        className="min-w-0 flex-1 overflow-auto"
        style={{ animation: `slideRight 0.2s ease-out ${view === "capturas" ? 0 : 0.05}s both` }}
      >
        <GallerySlot
          view={view}
          items={items}
          onEdit={(edit: GalleryEdit) => dispatch({ type: "galleryEdit", ...edit })}
          onDelete={(id) => dispatch({ type: "deleteGalleryItem", gallery: view, id })}
          onSaveAll={() => dispatch({ type: "saveAll", gallery: view })}
          onExportPdf={(pdfItems, title) => dispatch({ type: "exportPdf", items: pdfItems, title })}
        />
      </div>
    );
  }
  if (view === "settings") {
    return (
      <div className="min-w-0 flex-1 overflow-auto">
        <SettingsSlot
          dark={state.dark}
          onToggleDark={() => dispatch({ type: "toggleDark" })}
          shortcut={state.shortcut}
          onOpenShortcutConfig={() => dispatch({ type: "setShowShortcutConfig", show: true })}
        />
      </div>
    );
  }
  const shows = selectShowsPicture(state);
  const { params } = state;
  return (
    <>
      <MainArea
        content={selectMainContent(state)}
        dragOver={state.dragOver}
        hasImage={state.image !== null}
        onDragOver={(value) => dispatch({ type: "setDragOver", value })}
        onImage={(dataUrl) => dispatch({ type: "incomingImage", dataUrl })}
        onContextMenu={(x, y) => dispatch({ type: "openContextMenu", at: { x, y } })}
        preview={
          shows && state.image ? (
            <div ref={wrapperRef} className="h-full w-full">
              <CanvasPreview
                image={state.image}
                {...params}
                onCanvasBgChange={previewHandlers.onCanvasBgChange}
                onClose={previewHandlers.onClose}
                contentRef={contentRef}
                dark={state.dark}
              />
            </div>
          ) : null
        }
      />
      {shows && state.image ? (
        <div className="flex shrink-0" data-testid="side-panel">
          <SidePanel
            state={state}
            image={state.image}
            dispatch={dispatch}
            setters={setters}
            capturePreview={capturePreview}
          />
        </div>
      ) : null}
    </>
  );
}

function SidePanel({
  state,
  image,
  dispatch,
  setters,
  capturePreview,
}: {
  state: EditorState;
  image: string;
  dispatch: Dispatch;
  setters: Setters;
  capturePreview: () => Promise<string | null>;
}) {
  const { params } = state;
  switch (sidePanelFor(state.tool)) {
    case "templates":
      return (
        <TemplatesPanel
          items={state.lists.templates}
          activeName={state.templates.activeName}
          onSave={() => dispatch({ type: "openTemplateSave" })}
          onApply={(template) => dispatch({ type: "applyTemplate", template })}
          onDelete={(id) => dispatch({ type: "deleteTemplate", id })}
          onRename={(template) => dispatch({ type: "openTemplateRename", template })}
        />
      );
    case "mockup":
      return (
        <MockupPanel
          mockupDevice={params.mockupDevice}
          onMockupDeviceChange={(value) => dispatch({ type: "setParam", key: "mockupDevice", value })}
          mockupColor={params.mockupColor}
          onMockupColorChange={(value) => dispatch({ type: "setParam", key: "mockupColor", value })}
        />
      );
    case "codesnippet":
      return <CodeSnippetPanel image={image} />;
    case "word":
      return <WordPanel image={image} onCapturePreview={capturePreview} />;
    case "properties":
      return (
        <PropertiesPanel
          fileName={state.fileName}
          onFileNameChange={(fileName) => dispatch({ type: "setFileName", fileName })}
          onReset={() =>
            dispatch({ type: "requestReset", confirmOff: readSetting(storageKeys.resetConfirm) === "off" })
          }
          {...params}
          {...setters}
        />
      );
  }
}
