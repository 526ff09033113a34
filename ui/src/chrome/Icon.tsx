// Symbolic icons drawn inline, so that they are sharp at any scale and take the text colour of
// their control (night, dark style, disabled, pressed).

import documentOpen from "./icons/document-open-symbolic.svg?raw";
import documentPrint from "./icons/document-print-symbolic.svg?raw";
import editFind from "./icons/edit-find-symbolic.svg?raw";
import goDown from "./icons/go-down-symbolic.svg?raw";
import goNext from "./icons/go-next-symbolic.svg?raw";
import goPrevious from "./icons/go-previous-symbolic.svg?raw";
import goUp from "./icons/go-up-symbolic.svg?raw";
import listAdd from "./icons/list-add-symbolic.svg?raw";
import listRemove from "./icons/list-remove-symbolic.svg?raw";
import objectSelect from "./icons/object-select-symbolic.svg?raw";
import openMenu from "./icons/open-menu-symbolic.svg?raw";
import sidebarShow from "./icons/sidebar-show-symbolic.svg?raw";
import clearNight from "./icons/weather-clear-night-symbolic.svg?raw";
import windowClose from "./icons/window-close-symbolic.svg?raw";

const sources = {
  "document-open": documentOpen,
  "document-print": documentPrint,
  "edit-find": editFind,
  "go-down": goDown,
  "go-next": goNext,
  "go-previous": goPrevious,
  "go-up": goUp,
  "list-add": listAdd,
  "list-remove": listRemove,
  "object-select": objectSelect,
  "open-menu": openMenu,
  "sidebar-show": sidebarShow,
  night: clearNight,
  "window-close": windowClose,
} as const;

export type IconName = keyof typeof sources;

// The set draws in one colour, which becomes the control's own; the file's XML declaration has
// no place inside HTML.
function symbolic(svg: string): string {
  return svg
    .replace(/<\?xml[^>]*\?>\s*/, "")
    .replace(/fill="#2e3436"/g, 'fill="currentColor"')
    .replace(/ (width|height)="16px"/g, "");
}

const markup = Object.fromEntries(
  Object.entries(sources).map(([name, svg]) => [name, { __html: symbolic(svg) }]),
) as Record<IconName, { __html: string }>;

export function Icon({ name }: { name: IconName }) {
  return <span class={`icon icon-${name}`} aria-hidden="true" dangerouslySetInnerHTML={markup[name]} />;
}
