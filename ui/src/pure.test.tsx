import { render } from "@testing-library/preact";
import { describe, expect, it } from "vitest";
import { pure } from "./pure";

describe("pure", () => {
  it("redraws only when a prop changed, was added or was removed", () => {
    let draws = 0;
    const Label = pure(({ text, extra }: { text: string; extra?: number }) => {
      draws++;
      return <span>{extra === undefined ? text : `${text} ${extra}`}</span>;
    });
    const { container, rerender } = render(<Label text="a" />);
    rerender(<Label text="a" />);
    expect(draws).toBe(1);
    rerender(<Label text="b" />);
    rerender(<Label text="b" extra={2} />);
    expect(container.textContent).toBe("b 2");
    rerender(<Label text="b" />);
    expect([draws, container.textContent]).toEqual([4, "b"]);
  });
});
