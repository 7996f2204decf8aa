// .Call glue of side files (engine/side_files.h): the R functions build a
// report's bytes, and these check, write and, when the call fails after
// its run, remove files the way the engine treats read outputs.
#include <Rcpp.h>

#include "container/mem_entries.h"
#include "core/path_format.h"
#include "engine/side_files.h"
#include "r/guard.h"
#include "r/routines.h"

using tolp_internal::call_guarded;

namespace {

// A named character vector: each element one file, named by its argument.
std::vector<tolp_internal::NamedOutput> single_paths(const Rcpp::CharacterVector& paths) {
  const Rcpp::CharacterVector names =
      paths.hasAttribute("names") ? Rcpp::CharacterVector(paths.names())
                                  : Rcpp::CharacterVector(paths.size());
  std::vector<tolp_internal::NamedOutput> named;
  for (R_xlen_t i = 0; i < paths.size(); ++i)
    named.push_back({Rcpp::as<std::string>(paths[i]), Rcpp::as<std::string>(names[i]), 0});
  return named;
}

}  // namespace

extern "C" {

// `outputs`: a named list, each element the paths of one argument.
SEXP _tolp_rcpp_tolp_check_side_files(SEXP inputSEXP, SEXP outputsSEXP, SEXP sideSEXP) {
  return call_guarded([&]() -> SEXP {
    const auto input = Rcpp::as<std::vector<std::string>>(inputSEXP);
    const Rcpp::List outputs(outputsSEXP);
    std::vector<tolp_internal::NamedOutput> named;
    const Rcpp::CharacterVector arguments =
        outputs.size() > 0 ? Rcpp::CharacterVector(outputs.names()) : Rcpp::CharacterVector();
    for (R_xlen_t i = 0; i < outputs.size(); ++i)
      for (const auto& output : tolp_internal::named_outputs(
               Rcpp::as<std::string>(arguments[i]),
               Rcpp::as<std::vector<std::string>>(outputs[i])))
        named.push_back(output);
    tolp_internal::check_side_files(input, named, single_paths(Rcpp::CharacterVector(sideSEXP)));
    return R_NilValue;
  });
}

// `contents`: one raw vector per path.
SEXP _tolp_rcpp_tolp_write_side_files(SEXP pathSEXP, SEXP contentsSEXP) {
  return call_guarded([&]() -> SEXP {
    const auto path = Rcpp::as<std::vector<std::string>>(pathSEXP);
    const Rcpp::List contents(contentsSEXP);
    if (static_cast<size_t>(contents.size()) != path.size())
      throw std::runtime_error("side files need one content per path");
    std::vector<tolp_internal::SideFile> files;
    for (size_t i = 0; i < path.size(); ++i) {
      const Rcpp::RawVector bytes(contents[static_cast<R_xlen_t>(i)]);
      files.push_back({path[i], std::string(reinterpret_cast<const char*>(bytes.begin()),
                                            static_cast<size_t>(bytes.size()))});
    }
    tolp_internal::write_side_files(files);
    return R_NilValue;
  });
}

// The outputs of a call that fails after its run: regular files and .mem
// keys are removed, devices and pipes left alone.
SEXP _tolp_rcpp_tolp_remove_outputs(SEXP pathSEXP) {
  return call_guarded([&]() -> SEXP {
    const auto path = Rcpp::as<std::vector<std::string>>(pathSEXP);
    std::vector<std::string> files;
    for (const std::string& output : path) {
      if (!tolp_internal::is_mem_key(output)) {
        files.push_back(output);
        continue;
      }
      try {
        remove_mem_key(output);
      } catch (const std::exception&) {
        // A key another job holds is that job's: it stays.
      }
    }
    tolp_internal::remove_committed_outputs(files);
    return R_NilValue;
  });
}

}  // extern "C"
