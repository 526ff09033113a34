import { useEffect, useRef, useState } from "preact/hooks";
import { errorText } from "../bridge";
import { useFocusReturnsToViewer } from "../shell/focus";
import type { DocumentInfo } from "../types";
import { parsePageRange } from "./pageRange";
import { preparePrint, printAndWait, type PrintEnvironment } from "./printJob";

type Choice = "all" | "current" | "range";
type Phase = "choose" | "preparing" | "printing";

export interface PrintDialogProps {
  doc: DocumentInfo;
  currentPage: number;
  onClose: () => void;
  /** The web view's print function. */
  print: () => void;
  /** Where the print content goes and how page images load; the page's own by default. */
  env?: PrintEnvironment;
}

export function chosenPages(choice: Choice, rangeText: string, doc: DocumentInfo, currentPage: number): number[] | null {
  switch (choice) {
    case "all":
      return doc.pages.map((_, i) => i);
    case "current":
      // A document without pages has no current page to print.
      return doc.page_count > 0 ? [currentPage] : [];
    case "range":
      return parsePageRange(rangeText, doc.page_count);
  }
}

function printLabel(pages: readonly number[] | null): string {
  if (!pages || pages.length === 0) {
    return "Print";
  }
  return pages.length === 1 ? "Print 1 page" : `Print ${pages.length} pages`;
}

export function PrintDialog({ doc, currentPage, onClose, print, env }: PrintDialogProps) {
  const [choice, setChoice] = useState<Choice>("all");
  const [rangeText, setRangeText] = useState(`1-${doc.page_count}`);
  const [phase, setPhase] = useState<Phase>("choose");
  const [progress, setProgress] = useState({ done: 0, total: 0 });
  const [error, setError] = useState<string | null>(null);
  const cancelled = useRef(false);
  const closed = useRef(false);
  const firstOption = useRef<HTMLInputElement>(null);
  const box = useRef<HTMLDivElement>(null);
  const phaseButton = useRef<HTMLButtonElement>(null);
  useFocusReturnsToViewer(box);

  useEffect(() => {
    firstOption.current?.focus();
    return () => {
      // However the dialog goes away, a print being prepared stops taking pages.
      cancelled.current = true;
      closed.current = true;
    };
  }, []);

  const pages = chosenPages(choice, rangeText, doc, currentPage);

  const close = () => {
    if (!closed.current) {
      closed.current = true;
      onClose();
    }
  };

  const cancel = () => {
    cancelled.current = true;
    close();
  };

  const start = async () => {
    if (!pages || pages.length === 0) {
      setError(`Enter pages between 1 and ${doc.page_count}, such as 1-3, 7.`);
      return;
    }
    setError(null);
    cancelled.current = false;
    setPhase("preparing");
    let remove: () => void;
    try {
      remove = await preparePrint(
        doc,
        pages,
        (done, total) => setProgress({ done, total }),
        () => cancelled.current,
        env,
      );
    } catch (reason) {
      if (!cancelled.current) {
        setError(errorText(reason));
        setPhase("choose");
      }
      return;
    }
    if (cancelled.current) {
      return;
    }
    setPhase("printing");
    try {
      await printAndWait(print);
    } finally {
      // Also after Close: the content stays until the web view has finished printing.
      remove();
      close();
    }
  };

  const busy = phase !== "choose";

  // Keys reach the dialog only through its focused element, and a phase change replaces the
  // controls: keep the focus inside so that Escape still cancels.
  useEffect(() => {
    const focused = box.current?.ownerDocument.activeElement ?? null;
    if (box.current && !box.current.contains(focused)) {
      (busy ? phaseButton.current : firstOption.current)?.focus();
    }
  }, [busy]);

  return (
    <div
      class="print-backdrop"
      onMouseDown={(event) => {
        if (event.target === event.currentTarget && phase !== "printing") {
          cancel();
        }
      }}
    >
      <div
        ref={box}
        class="print-dialog"
        role="dialog"
        aria-modal="true"
        aria-label="Print"
        onKeyDown={(event) => {
          if (event.key === "Escape" && phase !== "printing") {
            event.preventDefault();
            cancel();
          } else if (
            event.key === "Enter" &&
            phase === "choose" &&
            event.target instanceof HTMLInputElement
          ) {
            event.preventDefault();
            void start();
          }
        }}
      >
        <h2 class="print-heading">Print</h2>
        {!busy ? (
          <>
            <fieldset class="print-options">
              <legend>Pages</legend>
              <label>
                <input
                  ref={firstOption}
                  type="radio"
                  name="print-pages"
                  checked={choice === "all"}
                  onChange={() => setChoice("all")}
                />
                All {doc.page_count} pages
              </label>
              <label>
                <input
                  type="radio"
                  name="print-pages"
                  checked={choice === "current"}
                  onChange={() => setChoice("current")}
                />
                Current page ({currentPage + 1})
              </label>
              <div class="print-range">
                <label>
                  <input
                    type="radio"
                    name="print-pages"
                    checked={choice === "range"}
                    onChange={() => setChoice("range")}
                  />
                  Pages
                </label>
                <input
                  type="text"
                  aria-label="Page range"
                  placeholder="1-3, 7"
                  spellcheck={false}
                  value={rangeText}
                  onFocus={() => setChoice("range")}
                  onInput={(event) => {
                    setRangeText(event.currentTarget.value);
                    setChoice("range");
                    setError(null);
                  }}
                />
              </div>
            </fieldset>
            <p class="print-note">
              Only these pages go to the next step, where printer, copies and paper are chosen; leave
              its page range at all pages. Pages are printed as images.
            </p>
            {error !== null && <p class="print-error">{error}</p>}
            <div class="print-buttons">
              <button type="button" onClick={cancel}>
                Cancel
              </button>
              <button type="button" class="primary" onClick={() => void start()}>
                {printLabel(pages)}
              </button>
            </div>
          </>
        ) : (
          <>
            <p class="print-note" aria-live="polite">
              {phase === "preparing"
                ? `Preparing page ${Math.min(progress.done + 1, progress.total)} of ${progress.total}…`
                : "Waiting for the print dialog…"}
            </p>
            <progress value={progress.done} max={progress.total === 0 ? 1 : progress.total} />
            <div class="print-buttons">
              <button type="button" ref={phaseButton} onClick={cancel}>
                {phase === "preparing" ? "Cancel" : "Close"}
              </button>
            </div>
          </>
        )}
      </div>
    </div>
  );
}
