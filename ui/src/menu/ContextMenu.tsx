import { Fragment } from "preact";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { Reader } from "../reader/reader";
import { selectedPageText } from "../selection/readingText";
import type { MenuFacts, MenuItem } from "./menuEntries";
import { onMenuKey } from "./menuKey";
import { linkOf, readerMenu } from "./readerMenu";
import "./contextMenu.css";

interface OpenMenu {
  x: number;
  y: number;
  groups: MenuItem[][];
}

/** What is where the menu was asked for. */
export function factsAt(target: Element | null): MenuFacts {
  const selection = document.getSelection();
  const text = selection ? selectedPageText(selection) : null;
  return { selection: (text ?? "").replace(/\s+/g, " ").trim(), link: linkOf(target), target };
}

/** Where the keyboard opens the menu: at the selection when there is one, else mid-view. */
function keyboardPlace(): { x: number; y: number; target: Element | null } {
  const selection = document.getSelection();
  if (selection && selection.rangeCount > 0 && !selection.isCollapsed) {
    const box = selection.getRangeAt(0).getBoundingClientRect();
    if (box.width > 0 || box.height > 0) {
      return { x: box.left, y: box.bottom, target: selection.anchorNode?.parentElement ?? null };
    }
  }
  const viewer = document.querySelector(".viewer");
  const box = viewer?.getBoundingClientRect();
  return box
    ? { x: box.left + box.width / 2, y: box.top + box.height / 2, target: viewer }
    : { x: 0, y: 0, target: null };
}

/**
 * The reader's context menu over the pages, opened by the right button, the Menu key or
 * Shift+F10. The web view's own menu never shows, over the pages or anywhere else.
 */
export function ContextMenu({ reader }: { reader: Reader }) {
  const [menu, setMenu] = useState<OpenMenu | null>(null);
  const element = useRef<HTMLDivElement>(null);
  const focusBefore = useRef<Element | null>(null);

  useEffect(() => {
    const open = (x: number, y: number, target: Element | null) => {
      const groups = readerMenu.groups(factsAt(target), reader);
      focusBefore.current = document.activeElement;
      setMenu(groups.length > 0 ? { x, y, groups } : null);
    };
    const onContextMenu = (event: MouseEvent) => {
      event.preventDefault();
      const target = event.target instanceof Element ? event.target : null;
      if (target?.closest(".viewer") && !target.closest(".context-menu")) {
        open(event.clientX, event.clientY, target);
      } else {
        setMenu(null);
      }
    };
    window.addEventListener("contextmenu", onContextMenu);
    const stopKeys = onMenuKey(() => {
      const place = keyboardPlace();
      if (place.target) {
        open(place.x, place.y, place.target);
      }
    });
    return () => {
      window.removeEventListener("contextmenu", onContextMenu);
      stopKeys();
    };
  }, [reader]);

  useEffect(() => {
    if (!menu) {
      return;
    }
    const close = () => setMenu(null);
    const onPointerDown = (event: PointerEvent) => {
      if (!(event.target instanceof Node && element.current?.contains(event.target))) {
        close();
      }
    };
    window.addEventListener("pointerdown", onPointerDown, true);
    window.addEventListener("blur", close);
    window.addEventListener("resize", close);
    window.addEventListener("wheel", close, { passive: true });
    return () => {
      window.removeEventListener("pointerdown", onPointerDown, true);
      window.removeEventListener("blur", close);
      window.removeEventListener("resize", close);
      window.removeEventListener("wheel", close);
    };
  }, [menu]);

  // Kept inside the window, and the first item takes the focus.
  useLayoutEffect(() => {
    const el = element.current;
    if (!menu || !el) {
      return;
    }
    const box = el.getBoundingClientRect();
    const left = Math.max(0, Math.min(menu.x, window.innerWidth - box.width));
    const top = Math.max(0, Math.min(menu.y, window.innerHeight - box.height));
    el.style.left = `${left}px`;
    el.style.top = `${top}px`;
    el.querySelector<HTMLElement>('[role="menuitem"]:not([disabled])')?.focus();
  }, [menu]);

  if (!menu) {
    return null;
  }
  const closeAndFocusBack = () => {
    setMenu(null);
    if (focusBefore.current instanceof HTMLElement) {
      focusBefore.current.focus();
    }
  };
  const onKeyDown = (event: KeyboardEvent) => {
    // The menu's keys are its own: nothing behind it acts on them.
    event.stopPropagation();
    const items = [...(element.current?.querySelectorAll<HTMLElement>('[role="menuitem"]:not([disabled])') ?? [])];
    const at = items.indexOf(document.activeElement as HTMLElement);
    const to =
      event.key === "ArrowDown" ? (at + 1) % items.length
      : event.key === "ArrowUp" ? (at - 1 + items.length) % items.length
      : event.key === "Home" ? 0
      : event.key === "End" ? items.length - 1
      : null;
    if (to !== null) {
      event.preventDefault();
      items[to]?.focus();
    } else if (event.key === "Escape" || event.key === "Tab") {
      event.preventDefault();
      closeAndFocusBack();
    }
  };
  return (
    <div
      class="context-menu"
      role="menu"
      ref={element}
      style={{ left: `${menu.x}px`, top: `${menu.y}px` }}
      onKeyDown={onKeyDown}
      onContextMenu={(event) => event.preventDefault()}
    >
      {menu.groups.map((group, g) => (
        <Fragment key={g}>
          {g > 0 && <div class="context-menu-separator" role="separator" />}
          {group.map((item) => (
            <button
              key={item.label}
              type="button"
              role="menuitem"
              disabled={item.disabled}
              onClick={() => {
                closeAndFocusBack();
                item.run();
              }}
            >
              {item.label}
            </button>
          ))}
        </Fragment>
      ))}
    </div>
  );
}
