import type { BannerMessage } from "../reader/messages";

/** The error banner: the sentence, and below it the exact text, smaller and selectable. */
export function ErrorBanner({ message }: { message: BannerMessage }) {
  return (
    <div class="error" role="alert">
      <p class="error-text">{message.text}</p>
      {message.detail !== null && <p class="error-detail">{message.detail}</p>}
    </div>
  );
}
