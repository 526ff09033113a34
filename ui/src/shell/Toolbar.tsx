import { useRef } from "preact/hooks";
import { Icon, type IconName } from "../chrome/Icon";
import { MainMenu } from "../chrome/MainMenu";
import { movableGroups, useToolbarFit, type MovableGroup } from "../chrome/toolbarFit";
import { tooltipOf, type KeyCommand } from "../keyboard";
import { pageName, showsLabels } from "../pageLabels";
import type { Position } from "../reader/history";
import { runKeyCommand } from "../reader/keys";
import { historyOf } from "../reader/navigation";
import type { Reader } from "../reader/reader";
import { activeEntry, type ReaderState } from "../reader/state";
import { sidebarShown } from "../reader/views";
import type { PageLabels } from "../types";
import { focusViewer } from "./focus";
import { zoomChoice, zoomMenu } from "./zoomMenu";

/** "Back to page iv (4) (Alt+Left)": where the button goes, named as the page box names it. */
function historyTitle(label: string, command: KeyCommand, positions: readonly Position[], labels?: PageLabels): string {
  const to = positions.at(-1);
  return tooltipOf(to === undefined ? label : `${label} to page ${pageName(to.page, labels)}`, command);
}

export interface ToolbarProps {
  state: ReaderState;
  reader: Reader;
}

interface ToolButtonProps {
  reader: Reader;
  command: KeyCommand;
  icon: IconName;
  /** The accessible name; the tooltip adds the key. */
  label: string;
  /** The tooltip, when it says more than the name and the key. */
  title?: string;
  group?: MovableGroup;
  pressed?: boolean;
  disabled?: boolean;
  /** What a click does when it is not the command's own action (a toggle). */
  onClick?: () => void;
  /** Joins the button to its neighbours in a linked group ("join-next", "join-prev"). */
  join?: string;
}

function ToolButton({ reader, command, icon, label, title, group, pressed, disabled, onClick, join }: ToolButtonProps) {
  return (
    <button
      type="button"
      class={join ? `icon-button ${join}` : "icon-button"}
      aria-label={label}
      title={title ?? tooltipOf(label, command)}
      data-group={group}
      aria-pressed={pressed}
      disabled={disabled}
      onClick={onClick ?? (() => runKeyCommand(reader, command))}
    >
      <Icon name={icon} />
    </button>
  );
}

/** The row of controls above the documents, in the order of the desktop's document viewers. */
export function Toolbar({ state, reader }: ToolbarProps) {
  const entry = activeEntry(state);
  // Typed into since the last commit: leaving an untouched box must not scroll back to the top
  // of the current page, nor a box just committed with Enter go there twice.
  const edited = useRef(false);
  const commitIfEdited = () => {
    if (edited.current) {
      edited.current = false;
      reader.commitPageInput();
    }
  };
  const zoom = zoomMenu(state.fit, state.zoom);
  const history = historyOf(state);
  const labelled = entry !== null && showsLabels(entry.labels);
  const pageCount = entry === null ? "" : labelled ? `(${entry.page + 1} of ${entry.doc.page_count})` : `of ${entry.doc.page_count}`;
  const bar = useRef<HTMLDivElement>(null);
  const moved = useToolbarFit(bar, `${entry?.doc.id ?? ""} ${pageCount} ${state.opening} ${state.pageInput.length}`);
  const shown = (group: MovableGroup) => !moved.has(group);
  const button = (props: Omit<ToolButtonProps, "reader">) =>
    !props.group || shown(props.group) ? <ToolButton reader={reader} {...props} /> : null;
  return (
    <div class={moved.size === movableGroups.length ? "toolbar squeezed" : "toolbar"} ref={bar}>
      {button({
        command: "open",
        icon: "document-open",
        label: state.opening ? "Opening…" : "Open",
        group: "open",
        disabled: state.opening,
      })}
      {button({
        command: "toggle-sidebar",
        icon: "sidebar-show",
        label: "Sidebar",
        title: `Page thumbnails and contents (F9)`,
        disabled: !entry,
        pressed: sidebarShown(state),
      })}
      {entry &&
        button({
          command: "back",
          icon: "go-previous",
          label: "Back",
          title: historyTitle("Back", "back", history.back, entry.labels),
          group: "history",
          join: "join-next",
          disabled: history.back.length === 0,
        })}
      {entry &&
        button({
          command: "forward",
          icon: "go-next",
          label: "Forward",
          title: historyTitle("Forward", "forward", history.forward, entry.labels),
          group: "history",
          join: "join-prev",
          disabled: history.forward.length === 0,
        })}
      {entry && (
        <input
          class="page-input join-next"
          type="text"
          aria-label="Page number"
          title={tooltipOf("Page number", "focus-page-box")}
          inputMode={labelled ? "text" : "numeric"}
          value={state.pageInput}
          onInput={(event) => {
            edited.current = true;
            reader.setPageInput(event.currentTarget.value);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              edited.current = false;
              reader.commitPageInput();
              focusViewer();
            } else if (event.key === "Escape") {
              event.preventDefault();
              edited.current = false;
              reader.resetPageInput();
              focusViewer();
            }
          }}
          onBlur={commitIfEdited}
        />
      )}
      {entry && <span class="page-count join-prev">{pageCount}</span>}
      <div class="spacer" />
      {entry && (
        <>
          {button({ command: "zoom-out", icon: "list-remove", label: "Zoom out", group: "zoom", join: "join-next" })}
          <select
            class="join-prev join-next"
            aria-label="Zoom level"
            title="Zoom level"
            value={zoom.selected}
            onChange={(event) => {
              const choice = zoomChoice(event.currentTarget.value);
              if (typeof choice === "number") {
                reader.setZoom(choice);
              } else {
                reader.setFit(choice);
              }
            }}
          >
            {zoom.options.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
          {button({ command: "zoom-in", icon: "list-add", label: "Zoom in", group: "zoom", join: "join-prev" })}
          {button({
            command: "find",
            icon: "edit-find",
            label: "Find",
            title: tooltipOf("Find in document", "find"),
            pressed: state.findOpen,
            onClick: () => reader.toggleFind(),
          })}
          {button({ command: "print", icon: "document-print", label: "Print", group: "print" })}
          {button({
            command: "toggle-night",
            icon: "night",
            label: state.dark ? "Day" : "Night",
            title: "Night mode",
            group: "night",
            pressed: state.dark,
          })}
        </>
      )}
      <MainMenu state={state} reader={reader} moved={moved} />
    </div>
  );
}
