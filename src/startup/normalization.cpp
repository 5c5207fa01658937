/*
 * Loads the five required normalization matrices from the shipped resources in list order,
 * stopping at the first failure. For each id, the file's bytes are read and checked for UTF-8.
 * They are then parsed strictly into a NormalizationMatrix through RecordReader, with the fields
 * array going to read_normalization_fields, and checked by check_matrix against the id and for
 * blank required values. Any failure becomes one message naming the id and, for read and parse
 * errors, the path.
 */
#include "startup/normalization.h"

#include <system_error>

#include "common/files.h"
#include "common/text.h"
#include "platform/paths.h"

namespace kw::startup {
namespace {

// Every key a matrix object must carry, given to the reader as its key set.
const std::vector<std::string> kMatrixFields = {
    "schema_version", "matrix_id",      "source_name", "status",
    "canonical_target", "updated_at_utc", "fields"};
const std::vector<std::string> kFieldFields = {"source_path", "canonical_field", "transform",
                                               "required", "notes"};

std::string message(std::string_view id, std::string_view rest) {
  return "Normalization matrix " + std::string(id) + " " + std::string(rest);
}

// The first rule the matrix breaks, or nothing.
std::optional<std::string> check_matrix(std::string_view id, const NormalizationMatrix& m) {
  // Checks run in this order and the first broken one is returned: tidemark.json holding matrix_id
  // "visage" gives "Normalization matrix tidemark has mismatched matrix_id visage".
  if (m.matrix_id != id) return message(id, "has mismatched matrix_id " + m.matrix_id);
  if (is_blank(m.schema_version)) return message(id, "has empty schema_version");
  if (is_blank(m.canonical_target)) return message(id, "has empty canonical_target");
  if (m.fields.empty()) return message(id, "has no field mappings");
  for (const auto& f : m.fields) {
    // Only source_path and canonical_field must be filled; transform and notes may be blank.
    if (is_blank(f.source_path) || is_blank(f.canonical_field)) {
      return message(id, "has empty source/canonical mapping");
    }
  }
  return std::nullopt;
}

}  // namespace

Result<std::vector<NormalizationField>> read_normalization_fields(const json& value) {
  if (!value.is_array()) {
    return err("invalid type: " + describe_json(value) +
               ", expected a sequence of struct NormalizationField for field `fields`");
  }
  std::vector<NormalizationField> out;
  out.reserve(value.size());
  for (std::size_t i = 0; i < value.size(); ++i) {
    RecordReader r(value[i], "NormalizationField", kFieldFields, /*allow_array=*/false);
    NormalizationField f;
    f.source_path = r.str("source_path");
    f.canonical_field = r.str("canonical_field");
    f.transform = r.str("transform");
    f.required = r.boolean("required");
    f.notes = r.str("notes");
    // The element number is one-based, so a fault in the second element ends with "(field mapping
    // 2)".
    if (!r.ok()) return err(r.error() + " (field mapping " + std::to_string(i + 1) + ")");
    out.push_back(std::move(f));
  }
  return out;
}

Result<NormalizationMatrix> parse_normalization_matrix(std::string_view text) {
  auto doc = parse_strict(text);
  if (!doc.ok()) return err(doc.error());
  RecordReader r(*doc, "NormalizationMatrix", kMatrixFields, /*allow_array=*/false);
  NormalizationMatrix m;
  m.schema_version = r.str("schema_version");
  m.matrix_id = r.str("matrix_id");
  m.source_name = r.str("source_name");
  m.status = r.str("status");
  m.canonical_target = r.str("canonical_target");
  m.updated_at_utc = r.str("updated_at_utc");
  const json* fields = r.raw("fields");
  // The reader is checked before fields is decoded, so errors in the scalar keys are reported
  // ahead of any fault inside the array.
  if (!r.ok()) return err(r.error());
  auto decoded = read_normalization_fields(*fields);
  if (!decoded.ok()) return err(decoded.error());
  m.fields = std::move(decoded).value();
  return m;
}

std::filesystem::path normalization_dir() {
  return platform::shipped_data_dir() / "normalization";
}

Result<std::vector<NormalizationMatrix>> load_required_matrices() {
  return load_required_matrices_from(normalization_dir());
}

Result<std::vector<NormalizationMatrix>> load_required_matrices_from(
    const std::filesystem::path& dir) {
  std::vector<NormalizationMatrix> loaded;
  loaded.reserve(REQUIRED_NORMALIZATION_MATRICES.size());
  for (std::string_view id : REQUIRED_NORMALIZATION_MATRICES) {
    const std::filesystem::path path = dir / (std::string(id) + ".json");
    const std::string shown = path.string();
    auto text = read_file(path);
    // Text that reads but is not valid UTF-8 becomes an error here, so it is reported with the
    // same "Missing or unreadable" wording as a failed read.
    if (text.ok() && !is_valid_utf8(*text)) text = err("stream did not contain valid UTF-8");
    if (!text.ok()) {
      return err("Missing or unreadable normalization matrix " + std::string(id) + " at " +
                 shown + ": " + text.error());
    }
    auto matrix = parse_normalization_matrix(*text);
    if (!matrix.ok()) {
      return err("Invalid normalization matrix " + std::string(id) + " at " + shown + ": " +
                 matrix.error());
    }
    if (auto failure = check_matrix(id, *matrix)) return err(*failure);
    loaded.push_back(std::move(matrix).value());
  }
  return loaded;
}

}  // namespace kw::startup
