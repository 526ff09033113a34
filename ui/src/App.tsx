import { answerClose, closeTab } from "./forms/closing";
import { UnsavedDialog } from "./forms/UnsavedDialog";
import { useForms } from "./forms/useForms";
import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { addPropertiesMenuItem } from "./annotations/menuItems";
import { PropertiesDialog } from "./annotations/PropertiesDialog";
import { onHostEvent } from "./bridge";
import { AboutDialog } from "./chrome/AboutDialog";
import { ShortcutsDialog } from "./chrome/ShortcutsDialog";
import { decideKey, isTextField } from "./keyboard";
import { fileName } from "./paths";
import { Presentation } from "./present/Presentation";
import { ContextMenu } from "./menu/ContextMenu";
import { closeOverlaySidebar, showDialog } from "./reader/chrome";
import { runKeyCommand } from "./reader/keys";
import { openLaunchFiles } from "./reader/launch";
import { followDisplayRestart } from "./reader/displayRestart";
import { followScrolling } from "./reader/memory";
import { followHistoryButtons } from "./reader/navigation";
import { unlockDocument } from "./reader/passwords";
import { readerFor } from "./reader/reader";
import { followFileChanges, reloadingHint } from "./reader/reload";
import { activeEntry, activeTab, type ScrollRequest, type SidebarTab } from "./reader/state";
import { endPresentation, fullscreenChanged, sidebarShown, stepPresentation, viewModeOf } from "./reader/views";
import type { Services } from "./services";
import type { LinkTarget } from "./types";
import { ErrorBanner } from "./shell/ErrorBanner";
import { FindBar } from "./shell/FindBar";
import { edgeClass, useChromeReveal } from "./shell/fullscreenChrome";
import { RecentDocuments } from "./shell/RecentDocuments";
import { TabStrip } from "./shell/TabStrip";
import { Toolbar } from "./shell/Toolbar";
import { useViewerSize } from "./shell/viewerSize";
import { Sidebar } from "./sidebar/Sidebar";
import { hitsByPage, pagesWithHits } from "./viewer/hits";
import { PasswordPrompt } from "./viewer/PasswordPrompt";
import { openingLabel } from "./viewer/labels";
import { useAheadTargets } from "./viewer/prefetch";
import { Viewer } from "./viewer/Viewer";

export interface AppProps {
  services: Services;
}

export function shortcutPrefix(userAgent: string): string {
  return userAgent.includes("Mac") ? "⌘" : "Ctrl+";
}

/** The root view: the whole interface, drawn from the reader's state. */
export function App({ services }: AppProps) {
  const reader = readerFor(services);
  const [state, setState] = useState(reader.state);

  useLayoutEffect(() => {
    setState(reader.state);
    return reader.subscribe(() => setState(reader.state));
  }, [reader]);

  useEffect(() => {
    void reader.start();
    return () => reader.dispose();
  }, [reader]);

  // Listening starts as the page is drawn, not a frame later, so an early drop is not lost.
  useLayoutEffect(() => onHostEvent("file-drop", ({ paths }) => void reader.openDropped(paths)), [reader]);
  // Files of a later start of the program wait with the launch files.
  useLayoutEffect(() => onHostEvent("files-opened", () => void openLaunchFiles(reader, services)), [reader]);
  useEffect(() => followScrolling(reader.memory), [reader]);
  useEffect(() => followDisplayRestart(reader, services.invoke), [reader]);
  useEffect(addPropertiesMenuItem, []);
  useLayoutEffect(() => followFileChanges(reader.reloads), [reader]);
  useEffect(() => followHistoryButtons((direction) => reader.goInHistory(direction)), [reader]);
  useLayoutEffect(() => onHostEvent("fullscreen-changed", ({ on }) => fullscreenChanged(reader, on)), [reader]);

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const current = reader.state;
      const decision = decideKey(event, {
        hasDocument: activeTab(current) !== null,
        inTextField: isTextField(event.target),
        presenting: current.presenting !== null,
        dialogOpen: current.dialog !== null || current.menuOpen,
      });
      if (decision.suppress) {
        event.preventDefault();
      }
      if (decision.command) {
        runKeyCommand(reader, decision.command);
      }
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [reader]);

  // Stable callbacks let the column and the sidebar skip redrawing when only other state changed.
  const onTab = useCallback((tab: SidebarTab) => reader.setSidebarTab(tab), [reader]);
  const onJump = useCallback((page: number) => reader.jumpTo({ page }), [reader]);
  const onOutlineJump = useCallback(
    (page: number, path: readonly number[]) => void reader.followOutline(page, path),
    [reader],
  );
  const onShowResult = useCallback((index: number) => reader.showResult(index), [reader]);
  const onFollowLink = useCallback((target: LinkTarget) => reader.followLink(target), [reader]);
  const onPageChange = useCallback((page: number) => reader.setCurrentPage(page), [reader]);
  const onScrollHandled = useCallback(
    (request: ScrollRequest) => reader.scrollHandled(request),
    [reader],
  );
  const onZoom = useCallback((zoom: number) => reader.setZoom(zoom), [reader]);
  const chrome = useRef<HTMLDivElement>(null);
  // The main menu opened by its key in full screen brings the toolbar it hangs from.
  const chromeShown = useChromeReveal(state.fullscreen, chrome) || state.menuOpen;

  const stage = useRef<HTMLDivElement>(null);
  useViewerSize(stage, state.activeId, (size) => reader.setViewerSize(size));

  const hits = useMemo(() => hitsByPage(state.results), [state.results]);
  const hitPages = useMemo(() => pagesWithHits(state.results), [state.results]);
  const prefetchTargets = useAheadTargets(state);
  const entry = activeEntry(state);
  const tab = activeTab(state);
  const forms = useForms(reader, state.documents);
  const tabs = useMemo(
    () =>
      state.documents.map(({ doc, reloading }) => ({
        id: doc.id,
        label: fileName(doc.path),
        unsaved: forms.unsaved.has(doc.id),
        path: doc.path,
        hint: reloading ? reloadingHint : null,
      })),
    [state.documents, forms.unsaved],
  );

  return (
    <div
      class={`app${state.dark ? " dark" : ""}${state.fullscreen ? " fullscreen" : ""}${chromeShown ? " chrome-shown" : ""}`}
    >
      {state.fullscreen && !chromeShown && <div class={edgeClass} />}
      <div class="chrome" ref={chrome}>
      <Toolbar state={state} reader={reader} />
      {(tabs.length > 0 || state.openingPath !== null) && (
        <TabStrip
          tabs={tabs}
          activeId={state.activeId}
          onSelect={(id) => reader.activateDocument(id)}
          onClose={(id) => closeTab(reader, id)}
          onNew={() => void reader.showOpenDialog()}
          pending={state.openingPath === null ? null : openingLabel(state.openingPath)}
        />
      )}
      </div>
      <ErrorBanner state={state} onDismiss={() => reader.clearError()} />
      <div class="body">
        {entry && sidebarShown(state) && (
          <Sidebar
            doc={entry.doc}
            outline={entry.outline}
            tab={state.sidebarTab}
            onTab={onTab}
            current={entry.page}
            labels={entry.labels}
            dark={state.dark}
            hitPages={hitPages}
            onJump={onJump}
            onOutlineJump={onOutlineJump}
            results={state.results}
            currentHit={state.currentHit}
            onShowResult={onShowResult}
          />
        )}
        {entry ? (
          <div class="stage" ref={stage} onPointerDown={() => closeOverlaySidebar(reader)}>
            {state.findOpen && (
              <FindBar
                query={state.query}
                onQuery={(query) => reader.setQuery(query)}
                options={state.findOptions}
                onOptions={(options) => reader.setFindOptions(options)}
                count={state.results.count}
                current={state.currentHit}
                searching={state.searching}
                capped={state.capped}
                onNext={() => reader.stepResult(1)}
                onPrev={() => reader.stepResult(-1)}
                onClose={() => reader.closeFind()}
                focusToken={state.focusToken}
              />
            )}
            <Viewer
              key={entry.doc.id}
              doc={entry.doc}
              fit={state.fit}
              zoom={state.zoom}
              dark={state.dark}
              onPageChange={onPageChange}
              scrollTo={state.scrollTo}
              onScrollHandled={onScrollHandled}
              hits={hits}
              currentHit={state.currentHit}
              prefetchTargets={prefetchTargets}
              onFollowLink={onFollowLink}
              labels={entry.labels}
              mode={viewModeOf(state)}
              onZoom={onZoom}
            />
          </div>
        ) : tab?.locked ? (
          <PasswordPrompt
            key={tab.doc.id}
            path={tab.doc.path}
            onUnlock={(password) => unlockDocument(reader, services.invoke, tab.doc.id, password)}
            onCancel={() => reader.closeDocument(tab.doc.id)}
          />
        ) : state.openingPath !== null ? (
          <div class="empty" role="status">
            <p>{openingLabel(state.openingPath)}</p>
          </div>
        ) : !state.restored ? (
          // Until the previous session and the launch file are known there is nothing to offer.
          <div class="empty" />
        ) : (
          <div class="empty">
            <h1>Open a PDF</h1>
            <p>Drop a file here, or press {shortcutPrefix(services.userAgent)}O.</p>
            <RecentDocuments
              memory={reader.memory}
              invoke={services.invoke}
              onOpen={(path) => void reader.openPath(path)}
            />
          </div>
        )}
      </div>
      <ContextMenu reader={reader} />
      {state.presenting !== null && entry && (
        <Presentation
          doc={entry.doc}
          page={Math.min(state.presenting, entry.doc.page_count - 1)}
          rotation={entry.rotation ?? 0}
          labels={entry.labels}
          onNext={() => stepPresentation(reader, "next")}
          onEnd={() => endPresentation(reader)}
        />
      )}
      {forms.question && (
        <UnsavedDialog
          names={forms.question.docs.map((id) => fileName(state.documents.find((e) => e.doc.id === id)?.doc.path ?? ""))}
          onAnswer={(answer) => void answerClose(reader, answer)}
        />
      )}
      {state.dialog === "shortcuts" && <ShortcutsDialog onClose={() => showDialog(reader, null)} />}
      {state.dialog === "properties" && entry && (
        <PropertiesDialog doc={entry.doc} onClose={() => showDialog(reader, null)} />
      )}
      {state.dialog === "about" && (
        <AboutDialog invoke={services.invoke} onClose={() => showDialog(reader, null)} />
      )}
    </div>
  );
}
