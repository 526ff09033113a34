import { Dialog } from "../chrome/Dialog";
import type { CloseAnswer } from "./closing";

export interface UnsavedDialogProps {
  /** The names of the documents with values not yet saved. */
  names: readonly string[];
  onAnswer: (answer: CloseAnswer) => void;
}

/** Asks what becomes of filled values not yet saved before their documents close. */
export function UnsavedDialog({ names, onAnswer }: UnsavedDialogProps) {
  const what = names.length === 1 ? `“${names[0]}” has` : `${names.length} documents have`;
  return (
    <Dialog title="Unsaved form values" kind="unsaved" onClose={() => onAnswer("cancel")}>
      <p>{what} filled values that are not saved. They are lost when it closes.</p>
      <div class="dialog-buttons">
        <button type="button" class="dialog-button" onClick={() => onAnswer("save")}>
          Save a copy…
        </button>
        <button type="button" class="dialog-button" onClick={() => onAnswer("discard")}>
          Close without saving
        </button>
        <button type="button" class="dialog-button" onClick={() => onAnswer("cancel")}>
          Cancel
        </button>
      </div>
    </Dialog>
  );
}
