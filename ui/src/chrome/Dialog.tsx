// A dialog of the window's own: over a dimmed window, titled, closed by its close button,
// Escape or a click beside it. The keyboard stays inside while it is open and goes back to the
// pages when it closes.

import type { ComponentChildren } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import { useFocusReturnsToViewer } from "../shell/focus";
import { Icon } from "./Icon";

export interface DialogProps {
  title: string;
  /** Names the dialog's style class beside "dialog". */
  kind: string;
  onClose: () => void;
  children: ComponentChildren;
}

const focusable = 'button, [href], input, select, textarea, [tabindex]:not([tabindex="-1"])';

export function Dialog({ title, kind, onClose, children }: DialogProps) {
  const box = useRef<HTMLDivElement>(null);
  useFocusReturnsToViewer(box);
  useLayoutEffect(() => {
    box.current?.querySelector<HTMLElement>(".dialog-close")?.focus();
  }, []);

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      onClose();
    } else if (event.key === "Tab") {
      // Round and round the dialog's own controls.
      const stops = Array.from(box.current?.querySelectorAll<HTMLElement>(focusable) ?? []);
      const at = stops.indexOf(document.activeElement as HTMLElement);
      const next = event.shiftKey ? (at <= 0 ? stops.length - 1 : at - 1) : (at + 1) % stops.length;
      event.preventDefault();
      stops[next]?.focus();
    }
  };

  return (
    <div
      class="dialog-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget) {
          onClose();
        }
      }}
    >
      <div
        ref={box}
        class={`dialog dialog-${kind}`}
        role="dialog"
        aria-modal="true"
        aria-labelledby={`dialog-${kind}-title`}
        onKeyDown={onKeyDown}
      >
        <div class="dialog-head">
          <h2 id={`dialog-${kind}-title`}>{title}</h2>
          <button type="button" class="icon-button dialog-close" aria-label="Close" title="Close (Escape)" onClick={onClose}>
            <Icon name="window-close" />
          </button>
        </div>
        <div class="dialog-body">{children}</div>
      </div>
    </div>
  );
}
