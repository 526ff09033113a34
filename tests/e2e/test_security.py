"""The page's content policy and its confinement to its own origin."""
import time

CONTENT_SECURITY_POLICY = (
    "default-src 'self'; img-src 'self' pdftile: http://pdftile.localhost data: blob:; "
    "style-src 'self' 'unsafe-inline'; connect-src 'self' ipc: http://ipc.localhost")

ONE_PIXEL_GIF = "data:image/gif;base64,R0lGODlhAQABAAAAACw="


def test_a_remote_image_is_refused_by_the_policy(app, web_server):
    remote = f"http://127.0.0.1:{web_server.server_port}/remote.gif"
    result = app.execute_async(
        """const [url, done] = arguments;
        document.addEventListener('securitypolicyviolation', (event) => done({
          blocked: event.blockedURI, directive: event.effectiveDirective,
          policy: event.originalPolicy}), {once: true});
        const image = new Image();
        image.onload = () => done({loaded: true});
        image.src = url;""", remote)
    assert result == {"blocked": remote, "directive": "img-src", "policy": CONTENT_SECURITY_POLICY}
    assert web_server.hits == []


def test_data_images_are_allowed(app):
    assert app.load_image(ONE_PIXEL_GIF) == {"loaded": True, "width": 1, "height": 1}


def test_the_page_never_navigates_away(app, web_server):
    remote = f"http://127.0.0.1:{web_server.server_port}/"
    app.execute("window.open(arguments[0]); location.href = arguments[0];", remote)
    time.sleep(1)
    assert app.execute("return location.href") == "app://localhost/"
    assert web_server.hits == []
