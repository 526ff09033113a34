import { Component } from "preact";

export interface ImageSlotProps {
  image: HTMLImageElement;
  class: string;
  alt: string;
  /** The image's width in CSS pixels, its height following; null to fill the slot. */
  width?: number | null;
}

/**
 * Shows an image element that was loaded off-page, as it is: the element is moved into the slot
 * rather than copied into a new one, so it is neither fetched nor decoded again. The slot's own
 * element is never redrawn; changes reach the image directly.
 */
export class ImageSlot extends Component<ImageSlotProps> {
  private slot: HTMLDivElement | null = null;

  override componentDidMount(): void {
    this.place(this.props);
  }

  override shouldComponentUpdate(next: ImageSlotProps): boolean {
    this.place(next);
    return false;
  }

  private place({ image, class: className, alt, width }: ImageSlotProps): void {
    image.className = className;
    image.alt = alt;
    image.style.width = width == null ? "" : `${width}px`;
    image.style.height = width == null ? "" : "auto";
    image.draggable = false;
    if (this.slot && image.parentNode !== this.slot) {
      this.slot.replaceChildren(image);
    }
  }

  override render() {
    return <div class="page-img-slot" ref={(element) => {
          this.slot = element;
        }} />;
  }
}
