import { useEffect, useRef } from "preact/hooks";
import { Icon } from "../chrome/Icon";
import { useFocusReturnsToViewer } from "./focus";

export interface FindBarProps {
  query: string;
  onQuery: (query: string) => void;
  count: number;
  current: number;
  searching: boolean;
  capped: boolean;
  onNext: () => void;
  onPrev: () => void;
  onClose: () => void;
  focusToken: number;
}

export function findStatus(query: string, count: number, current: number, searching: boolean, capped: boolean): string {
  if (query === "") {
    return "";
  }
  if (count > 0) {
    return `${current + 1} of ${count}${capped ? "+" : ""}`;
  }
  return searching ? "Searching…" : "No results";
}

export function FindBar(props: FindBarProps) {
  const { query, onQuery, count, current, searching, capped, onNext, onPrev, onClose, focusToken } = props;
  const field = useRef<HTMLInputElement>(null);
  const bar = useRef<HTMLDivElement>(null);
  useFocusReturnsToViewer(bar);

  // Every request to find focuses the field and selects its text, also when the bar is open.
  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, [focusToken]);

  return (
    <div class="findbar" role="search" ref={bar}>
      <input
        ref={field}
        class="find-input"
        type="text"
        placeholder="Find in document"
        aria-label="Find in document"
        spellcheck={false}
        value={query}
        onInput={(event) => onQuery(event.currentTarget.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") {
            event.preventDefault();
            if (event.shiftKey) {
              onPrev();
            } else {
              onNext();
            }
          } else if (event.key === "Escape") {
            event.preventDefault();
            onClose();
          }
        }}
      />
      <span class="find-status" aria-live="polite">
        {findStatus(query, count, current, searching, capped)}
      </span>
      <button
        type="button"
        aria-label="Previous result"
        title="Previous (Shift+Enter)"
        disabled={count === 0}
        onClick={onPrev}
      >
        <Icon name="go-up" />
      </button>
      <button type="button" aria-label="Next result" title="Next (Enter)" disabled={count === 0} onClick={onNext}>
        <Icon name="go-down" />
      </button>
      <button type="button" aria-label="Close find" title="Close (Esc)" onClick={onClose}>
        <Icon name="window-close" />
      </button>
    </div>
  );
}
