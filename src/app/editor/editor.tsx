// The main window's page: header, sidebar, views and the editor's dialogs over one store.

import { useCallback, useMemo, useRef } from "react";
import { sendToBackground } from "../lib/background";
import { editParamKeys, type EditParams } from "../lib/edit/params";
import {
  copyImage,
  deliverExport,
  saveEdit,
  saveMock,
  saveEditedImage,
  selectMainContent,
  selectShowsPicture,
  sidePanelFor,
  type EditorAction,
  type EditorState,
  type ExportRequest,
  type GalleryEdit,
  type OperationDeps,
} from "../lib/editor";
import { exportEditedImage, renderEditedImage } from "../lib/render";
import { addEdit, addMock, storageKeys } from "../lib/storage";
import { ExportModal } from "./dialogs/export-modal";
import { ActiveEditsQuestion, BackgroundCapturePrompt, RemoveMockupQuestion, ResetQuestion } from "./dialogs/questions";
import { Header } from "./header";
import { useDownloadFailures } from "./download-failures";
import { useAutosave, useCaptureEvents, useDarkClass, usePasteImage, useUndoRedo } from "./hooks";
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
import { clipboardTarget, editorDeps, exportTarget, readEditorLists, readSetting } from "./services";
import { Sidebar } from "./sidebar";
import { RenameTemplateDialog, SaveTemplateDialog } from "./panels/templates-dialogs";
import { useTemplates } from "./panels/use-templates";
import { BackgroundLifecycle } from "../settings/background-lifecycle";
import { ShortcutConfigModal } from "../shortcut/shortcut-config-modal";
import { useInAppShortcut } from "../shortcut/use-in-app-shortcut";

type Templates = ReturnType<typeof useTemplates>;
import { useEditorStore } from "./use-editor-store";

type Setters = { [K in keyof EditParams as `on${Capitalize<K>}Change`]: (value: EditParams[K]) => void };

/** `onBgTypeChange` … `onMockupColorChange`: one setter per field. */
function fieldSetters(dispatch: (a: EditorAction) => void): Setters {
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
  const { state, store } = useEditorStore(() =>
    editorDeps(
      {
        clearHeldKeys: () => shortcutRefs.current?.pressedRef.current.clear(),
        releaseLatch: () => {
          if (shortcutRefs.current) shortcutRefs.current.triggeredRef.current = false;
        },
      },
      () => void sendToBackground(),
    ),
  );
  const dispatch = store.dispatch;
  const setCapturing = useCallback((capturing: boolean) => dispatch({ type: "setCapturing", capturing }), [dispatch]);
  const inAppShortcut = useInAppShortcut(state.capturing, state.showShortcutConfig, setCapturing);
  shortcutRefs.current = inAppShortcut;
  const contentRef = useRef<HTMLDivElement | null>(null);
  const wrapperRef = useRef<HTMLDivElement | null>(null);

  const applyParams = useCallback((params: EditParams) => dispatch({ type: "applyParams", params }), [dispatch]);
  const { canUndo, canRedo, handleUndo, handleRedo } = useUndoRedo(state.image, state.params, applyParams);
  useAutosave(state.image, state.params, state.dark, () =>
    dispatch({ type: "toast", toast: { key: "saveImageError" } }),
  );
  useDarkClass(state.dark);
  useCaptureEvents(dispatch);
  useDownloadFailures(dispatch);
  const takeImage = useCallback((dataUrl: string) => dispatch({ type: "incomingImage", dataUrl }), [dispatch]);
  usePasteImage(takeImage);

  const ops: OperationDeps = useMemo(
    () => ({
      getState: store.getState,
      dispatch,
      render: (scale) => {
        const s = store.getState();
        return renderEditedImage(
          { image: s.image, params: s.params, contentNode: contentRef.current, wrapperNode: wrapperRef.current },
          scale,
        );
      },
      addEdit,
      addMock,
      readLists: readEditorLists,
    }),
    [store, dispatch],
  );

  const onExport = useCallback(
    async (request: ExportRequest) => {
      const s = store.getState();
      await exportEditedImage(
        { image: s.image, params: s.params, contentNode: contentRef.current, wrapperNode: wrapperRef.current },
        request,
        (dataUrl, fileName) => deliverExport(ops, exportTarget, request.format, dataUrl, fileName),
      );
    },
    [store, ops],
  );

  const setters = useMemo(() => fieldSetters(dispatch), [dispatch]);
  const templates = useTemplates({
    render: () => ops.render(1),
    params: () => store.getState().params,
    applyParams,
    onSaved: () => dispatch({ type: "toast", toast: { key: "templateSaved" } }),
  });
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
        onSave={() => void saveEdit(ops)}
        onSaveTemplate={() => {
          if (store.getState().image) templates.openSave();
        }}
        onCopy={() => void copyImage(ops, clipboardTarget)}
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
          ops={ops}
          templates={templates}
        />
      </div>

      {state.contextMenu ? (
        <ContextMenu
          at={state.contextMenu}
          mock={state.params.mockupDevice !== null}
          onClose={closeMenu}
          onSave={() => void (state.params.mockupDevice !== null ? saveMock(ops) : saveEditedImage(ops))}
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
        <ExportModal fileName={state.fileName} onExport={onExport} onClose={() => dispatch({ type: "closeExport" })} />
      ) : null}
      {state.dialogs.activeEdits ? <ActiveEditsQuestion dispatch={dispatch} /> : null}
      {state.dialogs.resetOpen ? <ResetQuestion dontAsk={state.dialogs.resetDontAsk} dispatch={dispatch} /> : null}
      {state.dialogs.backgroundPrompt ? <BackgroundCapturePrompt dispatch={dispatch} /> : null}
      {templates.saveDialog ? <SaveTemplateDialog {...templates.saveDialog} /> : null}
      {templates.renameDialog ? <RenameTemplateDialog {...templates.renameDialog} /> : null}
      <BackgroundLifecycle />
      {state.showShortcutConfig ? (
        <ShortcutConfigModal
          onConfirm={(text) => {
            inAppShortcut.setCombo(text);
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
  ops,
  templates,
}: {
  state: EditorState;
  dispatch: (a: EditorAction) => void;
  setters: Setters;
  previewHandlers: { onCanvasBgChange: Setters["onCanvasBgChange"]; onClose: () => void };
  contentRef: React.RefObject<HTMLDivElement | null>;
  wrapperRef: React.RefObject<HTMLDivElement | null>;
  ops: OperationDeps;
  templates: Templates;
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
          onListChanged={() => dispatch({ type: "listsRead", lists: readEditorLists() })}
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
          <SidePanel state={state} image={state.image} dispatch={dispatch} setters={setters} ops={ops} templates={templates} />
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
  ops,
  templates,
}: {
  state: EditorState;
  image: string;
  dispatch: (a: EditorAction) => void;
  setters: Setters;
  ops: OperationDeps;
  templates: Templates;
}) {
  const { params } = state;
  switch (sidePanelFor(state.tool)) {
    case "templates":
      return (
        <TemplatesPanel
          items={templates.items}
          activeName={templates.activeName}
          onSave={templates.openSave}
          onApply={templates.apply}
          onDelete={templates.remove}
          onRename={templates.openRename}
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
      return <WordPanel image={image} onCapturePreview={() => ops.render(1)} />;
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
