// "About Pellam PDF": the program's name, its version as the program itself reports it, its
// licence and what it is built with.

import { useEffect, useState } from "preact/hooks";
// Drawn at half its size, so that it is sharp on a screen of double density too.
import appIcon from "../../../icons/128x128.png";
import { errorText, type Invoke } from "../bridge";
import { appTitle } from "../reader/reader";
import { Dialog } from "./Dialog";

export const programLicence = "MIT licence";

export const credits: readonly { what: string; who: string }[] = [
  { what: "PDF engine", who: "PDFium (BSD-3-Clause and Apache-2.0)" },
  { what: "Icons", who: "Adwaita symbolic icons by the GNOME Project (CC-BY-SA-3.0 or LGPL-3.0)" },
  { what: "Interface", who: "Preact (MIT) in WebKitGTK (LGPL-2.1 and BSD)" },
];

export function AboutDialog({ invoke, onClose }: { invoke: Invoke; onClose: () => void }) {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    invoke("app_info", {}).then(
      (info) => live && setVersion(`Version ${info.version}`),
      (reason) => live && setVersion(`Version unknown: ${errorText(reason)}`),
    );
    return () => {
      live = false;
    };
  }, [invoke]);
  return (
    <Dialog title={`About ${appTitle}`} kind="about" onClose={onClose}>
      <img class="about-icon" src={appIcon} alt="" width={64} height={64} />
      <p class="about-name">{appTitle}</p>
      <p class="about-version">{version ?? "\u00a0"}</p>
      <p class="about-summary">A fast, offline PDF reader. Nothing is sent over a network, and files are only read.</p>
      <p class="about-licence">Released under the {programLicence}.</p>
      <dl class="about-credits">
        {credits.map(({ what, who }) => (
          <div key={what}>
            <dt>{what}</dt>
            <dd>{who}</dd>
          </div>
        ))}
      </dl>
    </Dialog>
  );
}
