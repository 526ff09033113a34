import { render } from "preact";
import { App } from "./App";
import { installHostEventReceiver } from "./bridge";
import { hostServices } from "./services";
import "./styles.css";
import "./chrome/chrome.css";

installHostEventReceiver();
render(<App services={hostServices()} />, document.getElementById("root")!);
