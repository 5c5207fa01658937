#pragma once
// The normalization matrices the program refuses to start without. Each maps one sibling
// source's record fields onto canonical fields; today only their consistency is checked.

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/strict_json.h"

namespace kw::startup {

// The required matrix ids, in the order they are loaded. Each id is also its file's stem:
// normalization/<id>.json in the shipped resources (see normalization_dir).
inline constexpr std::array<std::string_view, 5> REQUIRED_NORMALIZATION_MATRICES = {
    "silverleaf", "tidemark", "stagelink", "visage", "dossierly"};

struct NormalizationField {
  std::string source_path;
  std::string canonical_field;
  std::string transform;
  bool required = false;
  std::string notes;
};

struct NormalizationMatrix {
  std::string schema_version;
  std::string matrix_id;
  std::string source_name;
  std::string status;
  std::string canonical_target;
  std::string updated_at_utc;
  std::vector<NormalizationField> fields;
};

// Decodes the `fields` array of a matrix. The error names the offending element.
Result<std::vector<NormalizationField>> read_normalization_fields(const json& value);

// Decodes one matrix file's text (strict JSON, one object, every key required).
Result<NormalizationMatrix> parse_normalization_matrix(std::string_view text);

// The matrix folder: "normalization" in the shipped resources (platform::shipped_data_dir): the
// working folder's "data" first, else the one that ships beside the executable.
std::filesystem::path normalization_dir();

// Reads and checks the five required matrices in order. The first failure stops the loop;
// its message is the error (the caller turns it into KW_NORMALIZATION_MATRIX_INVALID).
Result<std::vector<NormalizationMatrix>> load_required_matrices();

// The same, from another matrix folder.
Result<std::vector<NormalizationMatrix>> load_required_matrices_from(
    const std::filesystem::path& dir);

}  // namespace kw::startup
