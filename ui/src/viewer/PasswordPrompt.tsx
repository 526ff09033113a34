import { useEffect, useRef, useState } from "preact/hooks";
import { fileName } from "../paths";
import type { UnlockOutcome } from "../reader/passwords";

export interface PasswordPromptProps {
  path: string;
  /** Tries the password; the prompt goes away with its tab when the document opens. */
  onUnlock: (password: string) => Promise<UnlockOutcome>;
  onCancel: () => void;
}

export const wrongPasswordText = "Wrong password, try again";

/**
 * Shown in place of the pages of a document that needs a password. The field is left to the
 * browser (no copy in the view's state) and emptied as soon as its text is handed on.
 */
export function PasswordPrompt({ path, onUnlock, onCancel }: PasswordPromptProps) {
  const field = useRef<HTMLInputElement>(null);
  const mounted = useRef(true);
  // Set at once, so a second Enter before the next render does not send the emptied field.
  const pending = useRef(false);
  const [wrong, setWrong] = useState(false);
  const [busy, setBusy] = useState(false);

  useEffect(() => {
    field.current?.focus();
    return () => {
      mounted.current = false;
    };
  }, []);

  const submit = async (event: Event) => {
    event.preventDefault();
    const input = field.current;
    if (!input || pending.current) {
      return;
    }
    const password = input.value;
    input.value = "";
    pending.current = true;
    setBusy(true);
    const outcome = await onUnlock(password);
    pending.current = false;
    if (!mounted.current) {
      return;
    }
    setBusy(false);
    setWrong(outcome === "wrong");
    input.focus();
  };

  const name = fileName(path);
  return (
    <div class="password-backdrop">
      <form class="password-prompt" aria-label={`Password for ${name}`} onSubmit={submit}>
        <h1 class="password-file" title={path}>
          {name}
        </h1>
        <p>This document is protected by a password.</p>
        <input
          ref={field}
          class="password-input"
          type="password"
          aria-label="Password"
          autocomplete="off"
          aria-invalid={wrong}
          aria-describedby={wrong ? "password-wrong" : undefined}
        />
        <p id="password-wrong" class="password-wrong" role="alert">
          {wrong ? wrongPasswordText : ""}
        </p>
        <div class="password-buttons">
          <button type="button" onClick={onCancel}>
            Cancel
          </button>
          <button type="submit" class="password-open" disabled={busy}>
            Open
          </button>
        </div>
      </form>
    </div>
  );
}
