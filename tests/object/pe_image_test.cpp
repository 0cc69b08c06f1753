// PE image model: fixed header values and section layout.
#include <gtest/gtest.h>

#include <cstring>

#include "object/pe_image.h"
#include "test_status.h"

namespace korvex {
namespace {

// Pins the header values a new PE image starts with and the addresses, sizes and file offsets that
// finalize derives from its sections. Sections are added and filled first; finalize then lays them
// out and can be run again after further changes. An arena given to init has to outlive the image.
// Failures show up as status code 2.
TEST(PeImage, InitialHeaders) {
  comp_status st;
  pe_image image;
  ASSERT_EQ(pe_image_init(&st, &image, nullptr).code, 0u);
  EXPECT_EQ(image.dos_header.e_magic, 0x5A4D);
  EXPECT_EQ(image.dos_header.e_lfanew, 0x80u);
  EXPECT_EQ(image.signature, 0x4550u);
  EXPECT_EQ(image.file_header.machine, 0x8664);
  EXPECT_EQ(image.file_header.characteristics, 0x22);
  const pe_optional_header& oh = image.optional_header;
  EXPECT_EQ(oh.magic, 0x20B);
  EXPECT_EQ(oh.image_base, 0x140000000ull);
  EXPECT_EQ(oh.section_alignment, 0x1000u);
  EXPECT_EQ(oh.file_alignment, 0x200u);
  EXPECT_EQ(oh.subsystem, 3);
  EXPECT_EQ(oh.size_of_stack_reserve, 0x100000u);
  EXPECT_EQ(oh.size_of_heap_commit, 0x1000u);
  EXPECT_EQ(oh.number_of_rva_and_sizes, 16u);
  pe_image_dispose(&image);
  EXPECT_EQ(pe_image_init(&st, nullptr, nullptr).code, 2u);
  EXPECT_EQ(pe_image_finalize(&st, nullptr).code, 2u);
}

TEST(PeImage, LayoutOfSections) {
  comp_status st;
  arena a;
  ASSERT_OK(arena_init(&st, &a, 0));
  pe_image image;
  ASSERT_OK(pe_image_init(&st, &image, &a));
  // Without sections the 392 header bytes round up to 0x200 in the file and to one 0x1000 page in
  // memory.
  ASSERT_EQ(pe_image_finalize(&st, &image).code, 0u);
  EXPECT_EQ(image.optional_header.size_of_headers, 0x200u);
  EXPECT_EQ(image.optional_header.size_of_image, 0x1000u);
  EXPECT_EQ(image.optional_header.base_of_code, 0u);

  pe_section* text = pe_image_add_section(&image, ".text", 0x60000020);
  ASSERT_OK(byte_buffer_append(&st, &text->data, "0123456789abcdef", 16));
  pe_image_add_section(&image, ".empty", 0x40000040);  // no data: no address space
  pe_section* data = pe_image_add_section(&image, ".a_long_name", 0xC0000040);
  ASSERT_NE(data, nullptr);
  // The name field holds 8 bytes and this name fills it, leaving no room for a NUL, hence memcmp.
  EXPECT_EQ(std::memcmp(data->name, ".a_long_", 8), 0);
  // One byte more than a page forces rounding in both units: two pages in memory, 0x1200 bytes in
  // the file.
  ASSERT_OK(byte_buffer_append(&st, &data->data, std::string(0x1001, 'x').data(), 0x1001));
  image.entry_point = 0x1004;
  ASSERT_EQ(pe_image_finalize(&st, &image).code, 0u);
  EXPECT_EQ(image.file_header.number_of_sections, 3);
  EXPECT_EQ(image.file_header.size_of_optional_header, 240);
  EXPECT_EQ(image.optional_header.size_of_headers, 0x200u);  // 392 + 3 * 40 = 512
  struct expected {
    u32 va, vsize, offset, raw;
  };
  // The empty section takes no room, so the one after it gets the same address 0x2000 and file
  // offset 0x400. The image then ends at 0x2000 + 0x2000 = 0x4000.
  const expected rows[] = {{0x1000, 0x10, 0x200, 0x200}, {0x2000, 0, 0x400, 0}, {0x2000, 0x1001, 0x400, 0x1200}};
  for (u64 i = 0; i < 3; ++i) {
    const pe_section* s = vector_get<pe_section>(&image.sections, i);
    EXPECT_EQ(s->virtual_address, rows[i].va) << i;
    EXPECT_EQ(s->virtual_size, rows[i].vsize) << i;
    EXPECT_EQ(s->file_offset, rows[i].offset) << i;
    EXPECT_EQ(s->raw_data_size, rows[i].raw) << i;
  }
  EXPECT_EQ(image.optional_header.size_of_image, 0x4000u);
  EXPECT_EQ(image.optional_header.base_of_code, 0x1000u);
  EXPECT_EQ(image.optional_header.address_of_entry_point, 0x1004u);

  // A fourth 40-byte header gives 392 + 160 = 552, just over 0x200, so the headers grow to 0x400.
  pe_image_add_section(&image, ".fourth", 0);
  ASSERT_EQ(pe_image_finalize(&st, &image).code, 0u);
  EXPECT_EQ(image.optional_header.size_of_headers, 0x400u);

  // 0x300 is not a power of two, and finalize refuses it.
  image.file_alignment = 0x300;
  EXPECT_EQ(pe_image_finalize(&st, &image).code, 2u);
  pe_image_dispose(&image);
  // A second dispose must do no harm.
  pe_image_dispose(&image);
  arena_dispose(&a);
}

TEST(PeImage, AlignHelper) {
  EXPECT_EQ(pe_align_u32(0x10, 0x200), 0x200u);
  EXPECT_EQ(pe_align_u32(0x200, 0x200), 0x200u);
  EXPECT_EQ(pe_align_u32(0, 0x1000), 0u);
  // An alignment of 0 returns the value unchanged instead of dividing or masking by it.
  EXPECT_EQ(pe_align_u32(7, 0), 7u);
}

}  // namespace
}  // namespace korvex
