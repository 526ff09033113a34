// Files the build hands to the script as text.
declare module "*.svg?raw" {
  const text: string;
  export default text;
}

declare module "*.png" {
  const url: string;
  export default url;
}
