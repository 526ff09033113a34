import { defineConfig } from "vitest/config";

// The host embeds dist/ and serves it from its own scheme, so every output file has a fixed
// name and the page is one HTML file, one script and one style sheet.
export default defineConfig({
  base: "./",
  plugins: [
    {
      // Page, script and style sheet share the host's origin; no request needs CORS mode.
      name: "same-origin-assets",
      transformIndexHtml: {
        order: "post",
        handler: (html) => html.replace(/ crossorigin(?=[ >])/g, ""),
      },
    },
  ],
  oxc: {
    jsx: { runtime: "automatic", importSource: "preact" },
  },
  server: {
    port: 1420,
    strictPort: true,
  },
  build: {
    outDir: "dist",
    emptyOutDir: true,
    target: "es2022",
    cssCodeSplit: false,
    assetsInlineLimit: 0,
    modulePreload: false,
    rolldownOptions: {
      output: {
        codeSplitting: false,
        entryFileNames: "assets/index.js",
        chunkFileNames: "assets/index.js",
        assetFileNames: (asset) =>
          asset.names.some((name) => name.endsWith(".css"))
            ? "assets/index.css"
            : "assets/[name][extname]",
      },
    },
  },
  test: {
    environment: "happy-dom",
    include: ["src/**/*.test.{ts,tsx}"],
    benchmark: { include: ["src/**/*.bench.ts"] },
    restoreMocks: true,
  },
});
