// telmaro-server under load on loopback, beside the floor of its HTTP library: the same
// connection layer (HttpServer, Boost.Beast) in a process of its own answering a fixed body of
// the same size as the look-ups' answers, with the same threads, in the same run.
//
//   server_bench [--seconds N] [--soak SECONDS] [--connections N]
//
// The database is $TELMARO_BENCH_DB, or TELMARO.MDB in the build directory. With wrk (Debian's)
// over 64 keep-alive connections for N seconds (default 10) each:
//   code        GET /api/search?zipcode=… over 2,000 real codes in turn
//   address     GET /api/v1/lookup?q=… over 2,000 addresses made from real records
//   floor       the library answering a fixed body of the code answers' mean size
// and x_floor, code / floor. Then the latency at half the goals' rates (15,000 code look-ups a
// second, 7,500 address look-ups), from a load of fixed rate (each request timed from when it was due, so that a stall counts for every request
// it held up): p50, p99 and p99.9. Then, with --soak (default 300 seconds), the server's resident
// memory sampled every 10 seconds under the mixed load: its first sample after 30 s, the least
// and most, and the last.
//
// `server_bench --floor PORT SIZE THREADS` is the floor's process.
#include "ServerFixtures.h"
#include "server/HttpServer.h"

#include <boost/asio/connect.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include <sqlite3.h>

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <signal.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

// The rates the server is to reach; the latency is measured at half of each.
constexpr double kCodeGoal = 30'000;
constexpr double kAddressGoal = 15'000;

int gSeconds = 10;
int gSoak = 300;
int gConnections = 64;

std::string databasePath() {
  if (const char* db = std::getenv("TELMARO_BENCH_DB")) return db;
  return TELMARO_BENCH_DB;
}

int threadsOfServer() { return std::clamp(int(std::thread::hardware_concurrency()), 1, 16); }

pid_t spawn(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[0]);
    std::exit(1);
  }
  posix_spawn_file_actions_destroy(&actions);
  return pid;
}

void stopProcess(pid_t pid) {
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

using telmaro::server::test::freePort;

// One GET on a connection of its own: the body, or "" when it fails.
std::string fetch(unsigned short port, const std::string& target) {
  const telmaro::server::test::Response r = telmaro::server::test::request(port, "GET", target);
  return r.status == 200 ? r.body : std::string();
}

void waitUntilServing(unsigned short port) {
  for (int i = 0; i < 600; ++i) {
    if (!fetch(port, "/healthz").empty()) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  std::fprintf(stderr, "the server on port %u did not answer\n", unsigned(port));
  std::exit(1);
}

// Postal codes and addresses of real records, spread over the whole table.
struct Targets {
  std::vector<std::string> codes, addresses;
};

Targets targetsFrom(const std::string& path) {
  Targets t;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
    std::fprintf(stderr, "cannot open %s\n", path.c_str());
    std::exit(1);
  }
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db,
                     "SELECT 新郵便番号, 都道府県名漢字, 市区町村名漢字, coalesce(町域名漢字, '') FROM ZIPDATA "
                     "WHERE id % 70 = 0 ORDER BY id LIMIT 2000",
                     -1, &st, nullptr);
  int n = 0;
  while (sqlite3_step(st) == SQLITE_ROW) {
    const auto text = [&](int i) { return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, i))); };
    t.codes.push_back("/api/search?zipcode=" + text(0).toStdString());
    QString address = text(1) + text(2) + text(3);
    if (n++ % 2) address += QStringLiteral("%1-%2").arg(1 + n % 9).arg(1 + n % 20);
    t.addresses.push_back("/api/v1/lookup?q=" + QUrl::toPercentEncoding(address).toStdString());
  }
  sqlite3_finalize(st);
  sqlite3_close(db);
  return t;
}

// A wrk script that sends the targets in turn.
std::string writeScript(const std::vector<std::string>& targets, const std::string& name) {
  const std::string path = "/tmp/telmaro-server-bench-" + std::to_string(::getpid()) + "-" + name + ".lua";
  std::ofstream out(path);
  out << "local targets = {\n";
  for (const std::string& t : targets) out << "  \"" << t << "\",\n";
  out << "}\nlocal i = math.random(#targets)\n"
         "request = function()\n  i = i % #targets + 1\n  return wrk.format(\"GET\", targets[i])\nend\n";
  return path;
}

struct WrkRun {
  double requestsPerSecond = 0;
  std::string p50, p99;
  long errors = 0;
};

WrkRun runWrk(unsigned short port, const std::string& script, int seconds) {
  const int threads = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 8);
  const std::string command = "wrk -t" + std::to_string(threads) + " -c" + std::to_string(gConnections) + " -d" +
                              std::to_string(seconds) + "s --latency -s " + script + " http://127.0.0.1:" +
                              std::to_string(port) + "/ 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  std::string out;
  char buffer[4096];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  ::pclose(pipe);
  WrkRun run;
  std::smatch m;
  if (std::regex_search(out, m, std::regex("Requests/sec:\\s+([0-9.]+)"))) run.requestsPerSecond = std::stod(m[1]);
  if (std::regex_search(out, m, std::regex("50%\\s+(\\S+)"))) run.p50 = m[1];
  if (std::regex_search(out, m, std::regex("99%\\s+(\\S+)"))) run.p99 = m[1];
  if (std::regex_search(out, m, std::regex("Non-2xx or 3xx responses: (\\d+)"))) run.errors += std::stol(m[1]);
  if (std::regex_search(out, m, std::regex("Socket errors: connect (\\d+), read (\\d+), write (\\d+), timeout (\\d+)"))) {
    run.errors += std::stol(m[1]) + std::stol(m[2]) + std::stol(m[3]) + std::stol(m[4]);
  }
  if (run.requestsPerSecond == 0) std::fprintf(stderr, "wrk gave no figure:\n%s\n", out.c_str());
  return run;
}

// A load of fixed rate over connections, each request timed from when it was due.
struct Latency {
  double p50 = 0, p99 = 0, p999 = 0;  // milliseconds
  long failed = 0;
  double achieved = 0;  // requests a second
};

Latency fixedRate(unsigned short port, const std::vector<std::string>& targets, double rate, int seconds) {
  const int connections = gConnections;
  const auto interval = std::chrono::nanoseconds(long(1e9 * connections / rate));
  std::vector<std::vector<double>> samples(static_cast<std::size_t>(connections));
  std::vector<long> failures(std::size_t(connections), 0);
  std::vector<std::thread> threads;
  const Clock::time_point start = Clock::now() + std::chrono::milliseconds(200);
  const Clock::time_point end = start + std::chrono::seconds(seconds);
  for (int c = 0; c < connections; ++c) {
    threads.emplace_back([&, c] {
      net::io_context ioc;
      tcp::socket socket(ioc);
      beast::error_code ec;
      socket.connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port), ec);
      if (ec) {
        ++failures[std::size_t(c)];
        return;
      }
      socket.set_option(tcp::no_delay(true));
      beast::flat_buffer buffer;
      std::size_t k = std::size_t(c) * 37;
      // Spread the connections' first requests over one interval.
      Clock::time_point due = start + interval * c / connections;
      while (due < end) {
        std::this_thread::sleep_until(due);
        http::request<http::empty_body> req(http::verb::get, targets[k++ % targets.size()], 11);
        req.set(http::field::host, "127.0.0.1");
        http::write(socket, req, ec);
        http::response<http::string_body> res;
        if (!ec) http::read(socket, buffer, res, ec);
        if (ec || res.result_int() != 200) {
          ++failures[std::size_t(c)];
          return;
        }
        samples[std::size_t(c)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - due).count());
        due += interval;
      }
    });
  }
  for (std::thread& t : threads) t.join();
  std::vector<double> all;
  for (const auto& s : samples) all.insert(all.end(), s.begin(), s.end());
  Latency l;
  l.failed = std::accumulate(failures.begin(), failures.end(), 0L);
  if (all.empty()) return l;
  std::sort(all.begin(), all.end());
  const auto at = [&](double q) { return all[std::min(all.size() - 1, std::size_t(q * double(all.size())))]; };
  l.p50 = at(0.50);
  l.p99 = at(0.99);
  l.p999 = at(0.999);
  l.achieved = double(all.size()) / seconds;
  return l;
}

long residentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string word;
  while (status >> word) {
    if (word == "VmRSS:") {
      long kb = 0;
      status >> kb;
      return kb;
    }
  }
  return -1;
}

int floorMain(unsigned short port, std::size_t size, int threads) {
  const std::string body(size, 'x');
  telmaro::server::HttpServer server([&body](const telmaro::server::HttpRequest&) {
    telmaro::server::HttpReply reply;
    reply.body = body;
    return reply;
  });
  if (server.listen("127.0.0.1", port)) return 1;
  server.run(threads, true);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == "--floor") {
    return floorMain(static_cast<unsigned short>(std::atoi(argv[2])), std::size_t(std::atol(argv[3])), std::atoi(argv[4]));
  }
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--seconds") gSeconds = std::atoi(argv[i + 1]);
    if (option == "--soak") gSoak = std::atoi(argv[i + 1]);
    if (option == "--connections") gConnections = std::atoi(argv[i + 1]);
  }
  const std::string db = databasePath();
  const Targets targets = targetsFrom(db);
  const int threads = threadsOfServer();

  const unsigned short port = freePort();
  const pid_t server = spawn({TELMARO_SERVER_EXE, "--db", db, "--listen", "127.0.0.1:" + std::to_string(port),
                              "--threads", std::to_string(threads)});
  waitUntilServing(port);

  std::size_t bytes = 0;
  for (std::size_t i = 0; i < 100; ++i) bytes += fetch(port, targets.codes[i]).size();
  const std::size_t codeSize = bytes / 100;

  const unsigned short floorPort = freePort();
  const pid_t floor = spawn({argv[0], "--floor", std::to_string(floorPort), std::to_string(codeSize), std::to_string(threads)});
  waitUntilServing(floorPort);

  const std::string codeScript = writeScript(targets.codes, "code");
  const std::string addressScript = writeScript(targets.addresses, "address");
  std::vector<std::string> mixed = targets.codes;
  mixed.insert(mixed.end(), targets.addresses.begin(), targets.addresses.end());
  std::shuffle(mixed.begin(), mixed.end(), std::mt19937(7));
  const std::string mixedScript = writeScript(mixed, "mixed");
  const std::string floorScript = writeScript({"/api/search?zipcode=1000001"}, "floor");

  std::printf("server_bench: %d server threads, %d keep-alive connections, %d s a run, database %s\n", threads,
              gConnections, gSeconds, db.c_str());
  runWrk(port, codeScript, 2);  // warm up
  const WrkRun floorRun = runWrk(floorPort, floorScript, gSeconds);
  const WrkRun code = runWrk(port, codeScript, gSeconds);
  const WrkRun address = runWrk(port, addressScript, gSeconds);
  std::printf("%-10s %12s %9s %9s %7s\n", "case", "requests/s", "p50", "p99", "errors");
  std::printf("%-10s %12.0f %9s %9s %7ld   (a fixed %zu-byte body)\n", "floor", floorRun.requestsPerSecond,
              floorRun.p50.c_str(), floorRun.p99.c_str(), floorRun.errors, codeSize);
  std::printf("%-10s %12.0f %9s %9s %7ld   x_floor %.2f\n", "code", code.requestsPerSecond, code.p50.c_str(),
              code.p99.c_str(), code.errors, code.requestsPerSecond / floorRun.requestsPerSecond);
  std::printf("%-10s %12.0f %9s %9s %7ld   x_floor %.2f\n", "address", address.requestsPerSecond, address.p50.c_str(),
              address.p99.c_str(), address.errors, address.requestsPerSecond / floorRun.requestsPerSecond);
  stopProcess(floor);

  const struct {
    const char* name;
    const std::vector<std::string>& targets;
    double rate;
  } halves[] = {{"code", targets.codes, kCodeGoal / 2}, {"address", targets.addresses, kAddressGoal / 2}};
  for (const auto& h : halves) {
    const Latency l = fixedRate(port, h.targets, h.rate, gSeconds);
    std::printf("half load: %s at %.0f/s: p50 %.3f ms, p99 %.3f ms, p99.9 %.3f ms, %ld failed (%.0f/s achieved)\n", h.name,
                h.rate, l.p50, l.p99, l.p999, l.failed, l.achieved);
  }

  if (gSoak > 0) {
    std::vector<long> samples;
    std::thread load([&] { runWrk(port, mixedScript, gSoak); });
    long first = -1;
    for (int t = 0; t < gSoak; t += 10) {
      std::this_thread::sleep_for(std::chrono::seconds(10));
      const long kb = residentKb(server);
      samples.push_back(kb);
      if (t + 10 >= 30 && first < 0) first = kb;
    }
    load.join();
    const auto [least, most] = std::minmax_element(samples.begin(), samples.end());
    std::printf("memory over %d s of mixed load: %.1f MB at 30 s, %.1f to %.1f MB, %.1f MB at the end (%+.1f MB)\n", gSoak,
                first / 1024.0, *least / 1024.0, *most / 1024.0, samples.back() / 1024.0, (samples.back() - first) / 1024.0);
  }
  stopProcess(server);
  for (const std::string& s : {codeScript, addressScript, mixedScript, floorScript}) std::remove(s.c_str());
  return 0;
}
