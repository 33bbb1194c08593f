// The build's list of the form's fields (form_fields.tsv), from which the
// scripts, the bench and the trials take the form: as many fields as the
// built program asks for, each with the prompt it shows and the label and
// page line it prints.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/program_fixture.h"
#include "tests/support/scratch.h"

namespace qrv::testing {
namespace {

struct ListedField {
  std::string prompt;
  std::string label;
  std::size_t page_line;  // from 1
};

std::vector<ListedField> listed_fields() {
  std::ifstream list(FORM_FIELDS_LIST);
  std::vector<ListedField> fields;
  std::string prompt, label, line;
  while (std::getline(list, prompt, '\t') && std::getline(list, label, '\t') && std::getline(list, line))
    fields.push_back({prompt, label, std::stoul(line)});
  return fields;
}

std::vector<std::string> printed_lines(const std::string& bytes) {
  std::vector<std::string> lines;
  for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
    lines.push_back(bytes.substr(start, end - start));
  return lines;
}

TEST_F(ProgramTest, TheBuildsListOfFieldsIsTheFormOnScreenAndOnPaper) {
  const std::vector<ListedField> fields = listed_fields();
  ASSERT_FALSE(fields.empty()) << "no fields in " << FORM_FIELDS_LIST;
  { std::ofstream create(printer); }
  std::string input = "1\n";
  for (std::size_t field = 1; field <= fields.size(); ++field) input += "value " + std::to_string(field) + "\n";
  const ProcessResult result = run(input + "n\n");
  EXPECT_EQ(result.exit_status, 0);
  EXPECT_TRUE(result.output.ends_with("  Would you like to create another report? n\r\n")) << "a value for each field";
  const std::vector<std::string> lines = printed_lines(read_file(printer));
  ASSERT_EQ(lines.size(), 132u);
  std::size_t shown = 0;
  for (std::size_t field = 0; field < fields.size(); ++field) {
    const ListedField& listed = fields[field];
    const std::string value = "value " + std::to_string(field + 1);
    shown = result.output.find(listed.prompt + value + "\r\n", shown);
    EXPECT_NE(shown, std::string::npos) << "the prompt of field " << field + 1 << ", in order";
    ASSERT_GE(listed.page_line, 1u);
    ASSERT_LE(listed.page_line, 66u);
    for (const std::size_t copy : {0, 66})
      EXPECT_EQ(lines[copy + listed.page_line - 1], listed.label + value) << "page line " << listed.page_line;
  }
}

}  // namespace
}  // namespace qrv::testing
