/** The web view's device pixel ratio, read afresh at each redraw; 1 when it reports none. */
export function devicePixelRatio(): number {
  const ratio = window.devicePixelRatio;
  return Number.isFinite(ratio) && ratio > 0 ? ratio : 1;
}
