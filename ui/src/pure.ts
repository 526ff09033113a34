import { Component, createElement, type ComponentType, type FunctionComponent } from "preact";

/**
 * A component that draws again only when one of its props changed (compared one by one), so a
 * parent's re-render does not redraw children whose inputs stayed the same.
 */
export function pure<P extends object>(render: FunctionComponent<P>): ComponentType<P> {
  class Pure extends Component<P> {
    override shouldComponentUpdate(next: P): boolean {
      return propsDiffer(this.props, next);
    }

    override render(props: P) {
      return createElement(render, props);
    }
  }
  return Pure;
}

function propsDiffer(a: object, b: object): boolean {
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  for (const key in left) {
    if (!(key in right)) {
      return true;
    }
  }
  for (const key in right) {
    if (left[key] !== right[key]) {
      return true;
    }
  }
  return false;
}
