/*
 * Reads text aloud through a child process on the desktop, or through the page's speechSynthesis
 * under Emscripten. On the desktop, Say signals the previous program, collects those that have
 * ended, then builds a command line that SayWith spawns and feeds through a pipe. Pids of programs
 * not waited for go into children_, which Stop signals and Reap empties. With an output folder,
 * SayWith instead blocks until the program exits, and its exit status decides success.
 */
#include "engine/platform/speech.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "engine/core/log.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;
#endif

namespace engine {
namespace {

/// Longer texts are cut: no line of a story is this long, and the text then always fits the
/// pipe's buffer, so handing it over never waits on the program.
constexpr size_t kMaxSpokenBytes = 16 * 1024;

/// text cut at kMaxSpokenBytes, at the start of a UTF-8 character.
std::string_view Bounded(std::string_view text) {
  // Past this check text[kMaxSpokenBytes] exists, so the loop may look at the first byte cut off.
  // If a three-byte character starts at 16383, byte 16384 is a continuation byte, end steps back
  // to 16383 and the whole character is dropped.
  if (text.size() <= kMaxSpokenBytes) return text;
  size_t end = kMaxSpokenBytes;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return text.substr(0, end);
}

}  // namespace

std::string EspeakVoice(std::string_view language) {
  if (language == "zh") return "cmn";
  if (language == "en") return "en";
  return "";
}

Speech::Speech(std::string outputFolder) : outputFolder_(std::move(outputFolder)) {}

// The lambda turns an unset variable into "", since building a std::string from a null pointer is
// undefined.
Speech::Speech() : Speech([] {
    const char* folder = std::getenv("NOLT_SPEECH_DIR");
    return std::string(folder ? folder : "");
  }()) {}

// Waits for the signalled programs to exit, so none is left behind as a zombie.
Speech::~Speech() {
  Stop();
  Reap(true);
}

#ifdef __EMSCRIPTEN__

bool Speech::Say(std::string_view text, std::string_view language) {
  Stop();
  if (text.empty()) return true;
  lastSaid_ = std::string(Bounded(text));
  ++count_;
  // Maps the bare "zh" to a full language tag; other codes pass unchanged.
  const std::string lang = language == "zh" ? "zh-CN" : std::string(language);
  const int spoken = EM_ASM_INT(
      {
        if (typeof speechSynthesis === 'undefined') return 0;
        var utterance = new SpeechSynthesisUtterance(UTF8ToString($0));
        utterance.lang = UTF8ToString($1);
        speechSynthesis.speak(utterance);
        return 1;
      },
      lastSaid_.c_str(), lang.c_str());
  if (!spoken && !failureLogged_) {
    failureLogged_ = true;
    Log::Warning("Speech: this browser has no speech synthesis; nothing is read aloud");
  }
  return spoken != 0;
}

void Speech::Stop() {
  EM_ASM({
    if (typeof speechSynthesis !== 'undefined') speechSynthesis.cancel();
  });
}

// Nothing is spawned in the browser; Reap has to exist because the shared destructor calls it.
bool Speech::SayWith(const std::vector<std::string>&, std::string_view, bool, std::string*) { return false; }
void Speech::Reap(bool) {}

#else

bool Speech::Say(std::string_view text, std::string_view language) {
  // Stop comes before Reap: a pid still in children_ has not been waited for, so the system cannot
  // have given it to another process.
  Stop();
  Reap(false);
  if (text.empty()) return true;
  text = Bounded(text);
  lastSaid_ = std::string(text);
  const std::string voice = EspeakVoice(language);
  std::string why;
  bool spoken = false;
  if (!outputFolder_.empty()) {
    char name[32];
    // The number comes from count_ + 1, and count_ grows only on success, so a failed utterance's
    // number is used again by the next.
    std::snprintf(name, sizeof name, "speech-%04lld.wav", static_cast<long long>(count_ + 1));
    const std::string file = (std::filesystem::path(outputFolder_) / name).string();
    std::vector<std::string> command{"espeak-ng", "-b", "1", "-w", file};
    if (!voice.empty()) command.insert(command.end(), {"-v", voice});
    spoken = SayWith(command, text, true, &why);
  } else {
    // "-b 1" tells espeak-ng that its input is UTF-8.
    std::vector<std::string> espeak{"espeak-ng", "-b", "1"};
    if (!voice.empty()) espeak.insert(espeak.end(), {"-v", voice});
    spoken = SayWith(espeak, text, false, &why);
    // Reached only when espeak-ng could not be started; without waiting, SayWith does not see a
    // later failure of the program.
    if (!spoken) {
      std::vector<std::string> dispatcher{"spd-say", "--pipe-mode"};
      if (!language.empty()) dispatcher.insert(dispatcher.end(), {"--language", std::string(language)});
      std::string dispatcherWhy;
      spoken = SayWith(dispatcher, text, false, &dispatcherWhy);
      if (!spoken) why += "; " + dispatcherWhy;
    }
  }
  if (spoken) {
    ++count_;
  } else if (!failureLogged_) {
    failureLogged_ = true;
    Log::Warning("Speech: nothing can read the text aloud (" + why +
                 "); install espeak-ng or speech-dispatcher");
  }
  return spoken;
}

void Speech::Stop() {
  // Only the newest program may still be speaking; those before it were stopped already.
  if (!children_.empty()) ::kill(children_.back(), SIGTERM);
}

bool Speech::SayWith(const std::vector<std::string>& command, std::string_view text, bool wait, std::string* why) {
  int fds[2];
  // O_CLOEXEC keeps the child from inheriting the write end; holding it, the child would never see
  // its input end. The copy made on standard input stays open across exec.
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    *why = std::string("no pipe: ") + std::strerror(errno);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  // posix_spawnp returns the error number itself, so the reason is taken from spawned and not from
  // errno.
  if (spawned != 0) {
    ::close(fds[1]);
    *why = command[0] + ": " + std::strerror(spawned);
    return false;
  }
  // A program that dies before reading would raise SIGPIPE: it is held back for the write and
  // taken away after it, so it never reaches the game.
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    const ssize_t written = ::write(fds[1], p, left);
    if (written < 0 && errno == EINTR) continue;
    // A program that has closed its input gives EPIPE here; the rest of the text is dropped.
    if (written <= 0) break;
    p += written;
    left -= static_cast<size_t>(written);
  }
  // A zero timeout makes sigtimedwait poll: it takes a pending SIGPIPE or returns at once. This
  // must happen before the old mask is restored, or the signal would be delivered then.
  const timespec none{0, 0};
  while (sigtimedwait(&pipeSignal, nullptr, &none) == SIGPIPE) {
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  ::close(fds[1]);
  if (!wait) {
    // From here the pid belongs to children_, and Reap collects it later.
    children_.push_back(pid);
    return true;
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // The message carries the raw wait status, so on Linux an exit code of 1 shows as 256.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *why = command[0] + " did not finish its work (status " + std::to_string(status) + ")";
    return false;
  }
  return true;
}

void Speech::Reap(bool wait) {
  std::erase_if(children_, [wait](int pid) {
    int status = 0;
    pid_t done = 0;
    do {
      done = ::waitpid(pid, &status, wait ? 0 : WNOHANG);
    } while (done < 0 && errno == EINTR);
    // With WNOHANG, 0 means still running and keeps the pid; a collected child, or an error other
    // than EINTR, removes it.
    return done != 0;
  });
}

#endif

}  // namespace engine
