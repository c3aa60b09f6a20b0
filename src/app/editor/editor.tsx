// The main window's page: header, sidebar, views and the editor's dialogs over one store.

import { useCallback, useMemo, useRef } from "react";
import { invoke } from "../lib/desktop";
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
import { useEditorStore } from "./use-editor-store";

/** Goes to the background; the settings' own routine takes this place once it exists. */
function sendToBackground(): void {
  invoke("hide_to_background").catch(() => {});
}

type Setters = Record<string, (value: unknown) => void>;

/** `onBgTypeChange` … `onSaturationChange`: one setter per field. */
function fieldSetters(dispatch: (a: EditorAction) => void): Setters {
  const out: Setters = {};
  for (const key of editParamKeys) {
    const name = `on${key.charAt(0).toUpperCase()}${key.slice(1)}Change`;
    out[name] = (value) => dispatch({ type: "setParam", key, value } as EditorAction);
  }
  return out;
}

export function Editor() {
  // The in-app shortcut's held keys and capture latch; its hook shares these.
  const pressedRef = useRef(new Set<string>());
  const triggeredRef = useRef(false);
  const { state, store } = useEditorStore(() =>
    editorDeps(
      {
        clearHeldKeys: () => pressedRef.current.clear(),
        releaseLatch: () => {
          triggeredRef.current = false;
        },
      },
      sendToBackground,
    ),
  );
  const dispatch = store.dispatch;
  const contentRef = useRef<HTMLDivElement | null>(null);
  const wrapperRef = useRef<HTMLDivElement | null>(null);

  const applyParams = useCallback((params: EditParams) => dispatch({ type: "applyParams", params }), [dispatch]);
  const { canUndo, canRedo, handleUndo, handleRedo } = useUndoRedo(state.image, state.params, applyParams);
  useAutosave(state.image, state.params, state.dark, () =>
    dispatch({ type: "toast", toast: { key: "saveImageError" } }),
  );
  useDarkClass(state.dark);
  useCaptureEvents(dispatch);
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
        onSaveTemplate={() => {}}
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
        <ViewArea state={state} dispatch={dispatch} setters={setters} contentRef={contentRef} wrapperRef={wrapperRef} ops={ops} />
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
    </div>
  );
}

function ViewArea({
  state,
  dispatch,
  setters,
  contentRef,
  wrapperRef,
  ops,
}: {
  state: EditorState;
  dispatch: (a: EditorAction) => void;
  setters: Setters;
  contentRef: React.RefObject<HTMLDivElement | null>;
  wrapperRef: React.RefObject<HTMLDivElement | null>;
  ops: OperationDeps;
}) {
  const { view } = state;
  if (view === "capturas" || view === "editadas" || view === "mocks") {
    const items =
      view === "capturas" ? state.lists.captures : view === "editadas" ? state.lists.edits : state.lists.mocks;
    return (
      <div className="min-w-0 flex-1 overflow-auto" style={{ animation: "slideRight 0.2s ease-out" }}>
        <GallerySlot view={view} items={items} onEdit={(edit: GalleryEdit) => dispatch({ type: "galleryEdit", ...edit })} />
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
                onCanvasBgChange={(canvasBg) => dispatch({ type: "setParam", key: "canvasBg", value: canvasBg })}
                onClose={() => dispatch({ type: "clearImage" })}
                contentRef={contentRef}
                dark={state.dark}
              />
            </div>
          ) : null
        }
      />
      {shows && state.image ? (
        <aside className="w-72 shrink-0 overflow-y-auto border-l border-zinc-200 dark:border-zinc-800" data-testid="side-panel">
          <SidePanel state={state} image={state.image} dispatch={dispatch} setters={setters} ops={ops} />
        </aside>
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
}: {
  state: EditorState;
  image: string;
  dispatch: (a: EditorAction) => void;
  setters: Setters;
  ops: OperationDeps;
}) {
  const { params } = state;
  switch (sidePanelFor(state.tool)) {
    case "templates":
      return <TemplatesPanel items={state.lists.templates} />;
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
