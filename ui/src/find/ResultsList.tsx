import { useLayoutEffect, useRef } from "preact/hooks";
import { pageBoxText } from "../pageLabels";
import { pure } from "../pure";
import type { FindResults } from "../reader/findResults";
import { rovingTarget } from "../shell/roving";
import { useListViewport } from "../sidebar/listViewport";
import type { PageLabels } from "../types";
import { resultRowHeight, rowScrollTarget, rowsInView, rowText } from "./resultRows";

export interface ResultsListProps {
  results: FindResults;
  /** The shown result, -1 for none. */
  current: number;
  labels: PageLabels | undefined;
  onShow: (index: number) => void;
}

/** Stands in for the list's height until it has been measured. */
const assumedHeight = 800;

/**
 * Every result of the search, one row each with its page and its context, the match marked. Only
 * the rows near the visible part of the list exist, so a hundred thousand results scroll as
 * smoothly as ten. The shown result is marked and kept in view.
 */
export function ResultsList({ results, current, labels, onShow }: ResultsListProps) {
  const element = useRef<HTMLDivElement>(null);
  const { offset, height, onScroll, scrollTo, scrollTop } = useListViewport(element);

  // The shown result stays in view, and keeps the focus while the keys move through the list.
  const measured = height > 0;
  useLayoutEffect(() => {
    if (current < 0) {
      return;
    }
    const target = rowScrollTarget(current, scrollTop.current, height);
    if (target !== null) {
      scrollTo(Math.min(target, Math.max(0, results.count * resultRowHeight - height)));
    }
    if (element.current!.contains(document.activeElement)) {
      element.current!.querySelector<HTMLElement>(`[data-result="${current}"]`)?.focus({ preventScroll: true });
    }
  }, [current, measured]);

  const count = results.count;
  // One stop of the Tab key: the shown result's row, else the first.
  const stop = current >= 0 && current < count ? current : 0;
  const onKeyDown = (event: KeyboardEvent) => {
    const target = rovingTarget(event.key, stop, count, "vertical");
    if (target !== null) {
      event.preventDefault();
      onShow(target);
    }
  };

  const { first, last } = rowsInView(offset, measured ? height : assumedHeight, count);
  const rows = [];
  const row = (index: number) => {
    const [before, match, after] = rowText(results.context(index));
    return (
      <ResultRow
        key={index}
        index={index}
        before={before}
        match={match}
        after={after}
        label={pageBoxText(results.page(index), labels)}
        isCurrent={index === current}
        isStop={index === stop}
        onShow={onShow}
      />
    );
  };
  if (count > 0 && (stop < first || stop > last)) {
    rows.push(row(stop));
  }
  for (let index = first; index <= last; index++) {
    rows.push(row(index));
  }

  return (
    <div class="results" ref={element} onScroll={onScroll} onKeyDown={onKeyDown}>
      <div
        class="results-canvas"
        role="listbox"
        aria-label="Search results"
        style={{ height: `${count * resultRowHeight}px` }}
      >
        {rows}
      </div>
    </div>
  );
}

interface ResultRowProps {
  index: number;
  /** The context as the row shows it. */
  before: string;
  match: string;
  after: string;
  label: string;
  isCurrent: boolean;
  isStop: boolean;
  onShow: (index: number) => void;
}

/** One row; drawn again only when its own inputs change. */
const ResultRow = pure(function ResultRow(props: ResultRowProps) {
  const { index, before, match, after, label, isCurrent, isStop, onShow } = props;
  return (
    <div
      class={isCurrent ? "result result-current" : "result"}
      role="option"
      aria-selected={isCurrent}
      tabIndex={isStop ? 0 : -1}
      data-result={index}
      style={{ top: `${index * resultRowHeight}px` }}
      onClick={() => onShow(index)}
      onKeyDown={(event) => {
        if (event.key === "Enter" || event.key === " ") {
          event.preventDefault();
          onShow(index);
        }
      }}
    >
      <span class="result-page">Page {label}</span>
      <span class="result-text">
        {before}
        <mark>{match}</mark>
        {after}
      </span>
    </div>
  );
});
