/*
 * Puts a report page together as one HTML text. find_report_assets() settles the two paths, and
 * report_page() takes them, reads the asset files whole into memory and encodes each part for the
 * place it fills. The title is HTML-escaped, plotly.js is compressed and then base64-encoded, the
 * JSON loses its "<" signs, and the style sheet and script go in unchanged. fill_template() then
 * joins the parts with the template. Nothing is kept between calls, and failures leave as
 * exceptions.
 */
#include "report_page.h"

#include <libdeflate.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>

#include "core/errors.h"

#ifndef TOLP_REPORT_DIR
#define TOLP_REPORT_DIR ""
#endif
#ifndef TOLP_PLOTLY_JS
#define TOLP_PLOTLY_JS ""
#endif

namespace tolp_cli {

namespace {

// stat() follows symbolic links, so a link to a regular file passes, while a folder or a dangling
// link does not.
bool is_file(const std::string& path) {
  struct stat info;
  return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A variable that is set but empty counts as not set, so the search goes on to the path built in.
std::string first_given(const std::string& given, const char* variable, const char* built) {
  if (!given.empty()) return given;
  const char* from_environment = std::getenv(variable);
  if (from_environment != nullptr && *from_environment != '\0') return from_environment;
  return built;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  // An empty file yields an empty string: copying no characters sets the fail bit of `text`, which
  // is not tested, and not that of `in`.
  if (!in.is_open() || in.bad()) throw tolp_internal::OpenError("cannot read " + path, path);
  return text.str();
}

// zlib-wrapped deflate, as DecompressionStream('deflate') reads it.
std::string deflated(const std::string& bytes) {
  // The unique_ptr frees the compressor on every way out, including the throws below.
  std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(9), &libdeflate_free_compressor);
  if (!compressor) throw std::bad_alloc();
  // The bound is the largest size the result can take for this input; the resize below cuts the
  // string to what was written.
  std::string out(libdeflate_zlib_compress_bound(compressor.get(), bytes.size()), '\0');
  const size_t size = libdeflate_zlib_compress(compressor.get(), bytes.data(), bytes.size(),
                                               out.data(), out.size());
  if (size == 0) throw std::runtime_error("cannot compress plotly.js");
  out.resize(size);
  return out;
}

// Turns three bytes into four digits of six bits each and pads the last group with "=". For "M"
// (77) the first digit is 77 >> 2 = 19, "T", and the second holds the two low bits shifted up, 16,
// "Q", which gives "TQ==".
std::string base64(const std::string& bytes) {
  static const char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  // Written as i + 2 < size because size - 2 would wrap round for inputs shorter than two bytes.
  for (; i + 2 < bytes.size(); i += 3) {
    // Without the casts a byte above 127 could turn negative where char is signed, and the index v
    // >> 18 would leave the table.
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       static_cast<unsigned char>(bytes[i + 1]) << 8 |
                       static_cast<unsigned char>(bytes[i + 2]);
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], kDigits[v & 63]};
  }
  if (i < bytes.size()) {
    const bool two = i + 1 < bytes.size();
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                       (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
    out += {kDigits[v >> 18], kDigits[(v >> 12) & 63], two ? kDigits[(v >> 6) & 63] : '=', '='};
  }
  return out;
}

// Quotes stay as they are, so the result fits the text of an element, not an attribute value.
std::string html_escaped(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// "<" written as \u003c keeps the JSON inside its <script> element
// whatever the sample names hold.
std::string script_safe(const std::string& json) {
  // In JSON "<" can occur only inside strings, where the escape reads back as the same character,
  // so the parsed data is unchanged.
  std::string out;
  out.reserve(json.size());
  for (char c : json) {
    if (c == '<') out += "\\u003c";
    else out += c;
  }
  return out;
}

// Each {{name}} of the template replaced by its part.
std::string fill_template(const std::string& page, const std::map<std::string, std::string>& parts,
                          const std::string& path) {
  // One pass over `page`: inserted text is not searched, so a "{{" inside the script or the data
  // is not taken for a part.
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t open = page.find("{{", at);
    if (open == std::string::npos) break;
    // With "{{title}}" at 10, close is 17, the name is the 5 characters from 12, and the search
    // resumes at 19. A missing "}}" ends in the same error as an unknown name.
    const size_t close = page.find("}}", open);
    const auto part = close == std::string::npos
                          ? parts.end()
                          : parts.find(page.substr(open + 2, close - open - 2));
    if (part == parts.end()) {
      throw tolp_internal::FormatError(path + ": the report template has an unknown part at " +
                                       page.substr(open, 20));
    }
    out.append(page, at, open - at);
    out += part->second;
    at = close + 2;
  }
  out.append(page, at, std::string::npos);
  return out;
}

}  // namespace

ReportAssetPaths find_report_assets(const std::string& template_dir, const std::string& plotly_js) {
  ReportAssetPaths paths{first_given(template_dir, "TOLP_REPORT_DIR", TOLP_REPORT_DIR),
                         first_given(plotly_js, "TOLP_PLOTLY_JS", TOLP_PLOTLY_JS)};
  // Only report.html is tested here; a missing report.css or report.js shows up as read_file()'s
  // OpenError in report_page().
  if (!is_file(paths.template_dir + "/report.html")) {
    throw tolp_internal::OpenError(
        "the report template (report.html) is not in '" + paths.template_dir +
        "': give the folder inst/report of tolp's sources or report/ of the installed R "
        "package with --report-dir or TOLP_REPORT_DIR");
  }
  if (!is_file(paths.plotly_js)) {
    throw tolp_internal::OpenError(
        "plotly.js is not at '" + paths.plotly_js +
        "': install the plotly R package (Debian: r-cran-plotly) or give the path of "
        "plotly-latest.min.js with --plotly-js or TOLP_PLOTLY_JS");
  }
  return paths;
}

std::string report_page(const ReportAssetPaths& assets, const std::string& title,
                        const std::string& data) {
  const std::string folder = assets.template_dir + "/";
  // The keys are the names the template writes between braces. A name without a key here is an
  // error, but a key the template does not use is dropped silently.
  const std::map<std::string, std::string> parts = {
      {"title", html_escaped(title)},
      {"css", read_file(folder + "report.css")},
      {"js", read_file(folder + "report.js")},
      {"plotly", base64(deflated(read_file(assets.plotly_js)))},
      {"data", script_safe(data)}};
  return fill_template(read_file(folder + "report.html"), parts, folder + "report.html");
}

}  // namespace tolp_cli
