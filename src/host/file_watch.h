#ifndef PELLAM_HOST_FILE_WATCH_H_
#define PELLAM_HOST_FILE_WATCH_H_

#include <gio/gio.h>
#include <webkit2/webkit2.h>

#include <map>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "src/host/gobject_ptr.h"
#include "src/lib/change_settler.h"
#include "src/lib/commands.h"
#include "src/pdfium/records.h"

namespace pellam {

// Watches the files of the open documents and tells the page when one has changed or gone:
// host events "file-changed" {path} and "file-removed" {path}, each once the file's changes have
// settled (see ChangeSettler). One monitor per path, whatever number of documents show it; it is
// dropped when the last of them closes, and every monitor is dropped when the page's web process
// ends (the page that opened the documents is gone). Main thread only; lives as long as the view.
class FileWatch {
 public:
  explicit FileWatch(WebKitWebView* view);
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Document `id` was opened from `path` (as the page gave it).
  void DocumentOpened(DocumentId id, const std::string& path);
  // Document `id` was closed; unknown ids are ignored.
  void DocumentClosed(DocumentId id);

 private:
  struct Watched {
    FileWatch* owner = nullptr;
    std::string path;
    RefPtr<GFile> file;
    RefPtr<GFileMonitor> monitor;
    gulong handler = 0;
    int documents = 0;
  };

  static void OnMonitorEvent(GFileMonitor* monitor,
                             GFile* file,
                             GFile* other,
                             GFileMonitorEvent event,
                             gpointer data);
  static void OnWebProcessTerminated(WebKitWebView* view,
                                     WebKitWebProcessTerminationReason reason,
                                     gpointer data);
  void Note(const Watched& watched, GFile* file, GFile* other, GFileMonitorEvent event);
  void Unwatch(std::map<std::string, Watched>::iterator it);
  void DropAll();
  void ArmTimer();
  void TellDue();

  WebKitWebView* view_;
  ChangeSettler settler_;
  std::map<DocumentId, std::string> documents_;
  std::map<std::string, Watched> watched_;  // nodes stay put: handlers hold their address
  guint timer_ = 0;
};

// `done` for the back-end command `name`, wrapped so that `watch` follows the documents it opens
// and closes: an opened document is watched before its answer goes out, a closed one is let go
// at once. Other commands get `done` unchanged. Main thread only.
CommandDone FollowDocumentFiles(FileWatch* watch,
                                std::string_view name,
                                const nlohmann::json& args,
                                CommandDone done);

}  // namespace pellam

#endif  // PELLAM_HOST_FILE_WATCH_H_
