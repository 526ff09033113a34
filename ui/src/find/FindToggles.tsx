import { findToggles, type FindOptions } from "./options";

export interface FindTogglesProps {
  options: FindOptions;
  onChange: (options: FindOptions) => void;
}

/** The find bar's three toggles; each is a button that stays pressed while its option is on. */
export function FindToggles({ options, onChange }: FindTogglesProps) {
  return (
    <span class="find-toggles">
      {findToggles.map(({ key, label, glyph }) => (
        <button
          key={key}
          type="button"
          class="find-toggle"
          aria-label={label}
          title={label}
          aria-pressed={options[key]}
          onClick={() => onChange({ ...options, [key]: !options[key] })}
        >
          {glyph}
        </button>
      ))}
    </span>
  );
}
