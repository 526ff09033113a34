// The main menu: a button at the toolbar's end and the list it opens (F10). The arrow keys move
// through the items, Enter or Space chooses, Escape, F10, Tab or a click elsewhere closes.

import { useLayoutEffect, useRef } from "preact/hooks";
import { shortcutOf, tooltipOf } from "../keyboard";
import { setMenuOpen } from "../reader/chrome";
import { runKeyCommand } from "../reader/keys";
import type { Reader } from "../reader/reader";
import type { ReaderState } from "../reader/state";
import { focusViewer } from "../shell/focus";
import { Icon } from "./Icon";
import { isEnabled, menuSections, overflowActions, type MenuAction } from "./menuActions";
import type { MovableGroup } from "./toolbarFit";

export interface MainMenuProps {
  state: ReaderState;
  reader: Reader;
  /** Toolbar groups that are in the menu for want of room. */
  moved: ReadonlySet<MovableGroup>;
}

/** The menu's sections as shown: toolbar buttons that had no room first, then the fixed ones. */
export function shownSections(moved: ReadonlySet<MovableGroup>): (readonly MenuAction[])[] {
  const away = [...moved].flatMap((group) => overflowActions[group] ?? []);
  return away.length > 0 ? [away, ...menuSections] : [...menuSections];
}

/** The index of the item the arrow keys move to from `index`, going round at the ends. */
export function nextItem(key: string, index: number, count: number): number | null {
  switch (key) {
    case "ArrowDown":
      return (index + 1) % count;
    case "ArrowUp":
      return (index - 1 + count) % count;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}

export function MainMenu({ state, reader, moved }: MainMenuProps) {
  const open = state.menuOpen;
  const root = useRef<HTMLDivElement>(null);
  const toggle = useRef<HTMLButtonElement>(null);

  const items = () => Array.from(root.current?.querySelectorAll<HTMLElement>('[role^="menuitem"]') ?? []);

  useLayoutEffect(() => {
    if (!open) {
      return;
    }
    items()[0]?.focus();
    const onPointer = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) {
        setMenuOpen(reader, false);
      }
    };
    window.addEventListener("pointerdown", onPointer, true);
    return () => window.removeEventListener("pointerdown", onPointer, true);
  }, [open]);

  const close = (focusButton: boolean) => {
    setMenuOpen(reader, false);
    if (focusButton) {
      toggle.current?.focus();
    }
  };

  const choose = (action: MenuAction) => {
    if (!isEnabled(action, reader.state)) {
      return;
    }
    setMenuOpen(reader, false);
    // The keys go back to the pages, unless what was chosen takes them (a dialog, a field).
    focusViewer();
    runKeyCommand(reader, action.command);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape" || event.key === "F10") {
      event.preventDefault();
      close(true);
      return;
    }
    if (event.key === "Tab") {
      close(false);
      return;
    }
    const list = items();
    const target = nextItem(event.key, list.indexOf(document.activeElement as HTMLElement), list.length);
    if (target !== null) {
      event.preventDefault();
      list[target]?.focus();
    }
  };

  return (
    <div class="main-menu" ref={root} onKeyDown={open ? onKeyDown : undefined}>
      <button
        ref={toggle}
        type="button"
        class="icon-button"
        aria-label="Main menu"
        title={tooltipOf("Main menu", "main-menu")}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => setMenuOpen(reader, !open)}
      >
        <Icon name="open-menu" />
      </button>
      {open && (
        <div class="menu" role="menu" aria-label="Main menu">
          {shownSections(moved).map((section, index) => (
            <div class="menu-section" role="group" key={index}>
              {section.map((action) => (
                <MenuItem key={action.command} action={action} state={state} onChoose={choose} />
              ))}
            </div>
          ))}
        </div>
      )}
    </div>
  );
}

function MenuItem({
  action,
  state,
  onChoose,
}: {
  action: MenuAction;
  state: ReaderState;
  onChoose: (action: MenuAction) => void;
}) {
  const checked = action.checked?.(state);
  const keys = shortcutOf(action.command);
  return (
    <button
      type="button"
      class="menu-item"
      role={checked === undefined ? "menuitem" : "menuitemcheckbox"}
      aria-checked={checked}
      aria-disabled={isEnabled(action, state) ? undefined : "true"}
      tabIndex={-1}
      onClick={() => onChoose(action)}
    >
      <span class="menu-check">{checked && <Icon name="object-select" />}</span>
      <span class="menu-label">{action.label}</span>
      {keys !== null && <span class="menu-key">{keys}</span>}
    </button>
  );
}
