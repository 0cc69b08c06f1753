// DIALOG, CONTROL, CLIPBOARD and GRAPHIC statements.
#include "pb_lib_test_support.h"

namespace korvex::test {
namespace {

using PbLibGui = PbLibFixture;
using calls = std::vector<std::string>;

using PbLibGuiCases = PbLibCaseFixture;

// DIALOG NEW passes its text last and leaves out the leading 0, so 0, "Title", 10, 20, 300, 200
// becomes (10, 20, 300, 200, "Title"). A seventh operand such as 99 is accepted but does not reach
// the call, while a missing one means no call. CONTROL ADD turns the bare word BUTTON into a text
// placed after the handle and id, and its last argument is 0 unless a value follows the 14.
TEST_F(PbLibGuiCases, DialogAndControlForms) {
  // The three values differ from each other and from the literals in the rows, so a swapped
  // argument shows up. With x at 6, x + 1 must arrive as 7, and h must arrive as 41.
  check("DIM h AS LONG\nDIM t AS STRING\nDIM x AS LONG\n@let h = 41\n@let t = \"T\"\n@let x = 6\n",
        {
            {"DIALOG NEW 0, \"Title\", 10, 20, 300, 200 TO h", {"bestof_dialog_new"},
             "bestof_dialog_new(10, 20, 300, 200, \"Title\")"},
            {"DIALOG NEW 0, t, 10, 20, 300, 200, 99", {"bestof_dialog_new"},
             "bestof_dialog_new(10, 20, 300, 200, \"T\")"},
            {"DIALOG NEW 0, t, x + 1, 20, 300, 200", {"bestof_dialog_new"},
             "bestof_dialog_new(7, 20, 300, 200, \"T\")"},
            {"DIALOG NEW 0, t, 10, 20, 300", {}, nullptr},
            {"DIALOG SHOW MODAL h", {"bestof_dialog_show_modal"}, "bestof_dialog_show_modal(41)"},
            {"DIALOG SHOW MODAL nosuch TO r", {}, nullptr},
            {"DIALOG END h", {"bestof_dialog_end"}, nullptr},
            {"DIALOG REDRAW h", {}, nullptr},
            {"CONTROL ADD BUTTON, h, 1, \"OK\", 10, 10, 50, 14", {"bestof_control_add"},
             "bestof_control_add(41, 1, \"BUTTON\", \"OK\", 10, 10, 50, 14, 0)"},
            {"CONTROL ADD BUTTON, h, 1, \"OK\", 10, 10, 50, 14, 7", {"bestof_control_add"},
             "bestof_control_add(41, 1, \"BUTTON\", \"OK\", 10, 10, 50, 14, 7)"},
            {"CONTROL ADD BUTTON, h, 1, \"OK\", 10, 10, 50", {}, nullptr},
            {"CONTROL ENABLE h, 1", {"bestof_control_stub"}, "bestof_control_stub(0)"},
            {"CONTROL KILL h, 1", {"bestof_control_stub"}, nullptr},
            {"CONTROL SET FOCUS h, 1", {"bestof_control_stub"}, nullptr},
            {"CONTROL SET COLOR h, 1, 2, 3", {}, nullptr},
            {"CLIPBOARD SET \"x\"", {"bestof_clipboard_set"}, "bestof_clipboard_set(\"x\")"},
            {"CLIPBOARD SET t", {"bestof_clipboard_set"}, "bestof_clipboard_set(\"T\")"},
        });
}

// An operand list longer than the form's, or an operand of the wrong kind,
// is reported instead of passing 0 or an empty text.
TEST_F(PbLibGuiCases, SurplusAndWrongOperandsAreReported) {
  // CONTROL ADD takes one optional value after the 14, so the 7 is accepted and the 8 is the
  // surplus.
  check_reported("DIM h AS LONG\n",
                 {
                     {"CONTROL ADD BUTTON, h, 1, \"OK\", 10, 10, 50, 14, 7, 8", "unexpected text after the expression"},
                     {"GRAPHIC BOX (1,2)-(3,4), 3, 4, 5", "unexpected text after the expression"},
                     {"GRAPHIC PRINT 42", "expression must be a text here (STR$ makes a number a text)"},
                 });
}

// The kind operand is taken as source text and not evaluated as an expression, so quotes written
// around it become part of the stored text. The bare word in the forms above gives BUTTON without
// quotes.
TEST_F(PbLibGui, ControlAddKindIsTheOperandTextItself) {
  pb_lib_result r = run("DIM h AS LONG\nCONTROL ADD \"BUTTON\", h, 1, \"OK\", 10, 10, 50, 14");
  // This relies on the kind being the first text stored, ahead of the caption "OK"; a change in
  // the order texts are emitted would make the lookup find another one.
  ir_global* kind = global(".pb.str.0");
  // Stops the test here, since the next line dereferences the pointer.
  ASSERT_NE(kind, nullptr);
  EXPECT_EQ(std::string(kind->string_bytes.data), "\"BUTTON\"");
}

// Covers both kinds of target: c$, which has no DIM and comes into being by its use here, and f, a
// fixed buffer of three characters.
TEST_F(PbLibGui, ClipboardGetStoresIntoAStringVariable) {
  pb_lib_result r = run("DIM f AS STRING * 3\nCLIPBOARD GET c$\nCLIPBOARD GET f");
  EXPECT_TRUE(r.messages.empty());
  // The generated IR is printed on failure, since the status alone does not show which instruction
  // was rejected.
  EXPECT_TRUE(comp_status_is_ok(r.verify)) << r.ir;
  // Each text read replaces the variable's text, which is freed; a STRING *
  // n copies it into the buffer it keeps, and the text read is freed.
  EXPECT_EQ(r.calls, (calls{"bestof_clipboard_get", "bestof_str_free", "bestof_clipboard_get", "bestof_str_fixed_store",
                            "bestof_str_free"}));
  // The variable is looked up without its $ suffix; the suffix shows in its type instead, checked
  // below.
  pb_var* c = var("c");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->type.kind, static_cast<u32>(PB_TYPE_STRING));
  // The clipboard text is known only at run time. If the variable still counted as holding a
  // constant text, later uses could be given a stale value.
  EXPECT_EQ(c->has_const_text, 0);
}

// A refused statement must leave exactly one message and no call behind.
TEST_F(PbLibGui, ClipboardSetWithoutOperandIsReported) {
  pb_lib_result r = run("CLIPBOARD SET");
  // An assertion and not an expectation, because messages[0] is read next and must exist.
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].rfind("1:1: ", 0), 0u) << r.messages[0];
  EXPECT_TRUE(r.calls.empty());
}

// Apart from the GRAPHIC WINDOW rows, each expected argument list begins with a 0 that the
// statement does not write. Left-out values get defaults: CIRCLE (5, 6) becomes 5, 6, 10, 0, 1,
// while adding 7, 2 replaces the 10 and the 0. LINE takes its last value only after a comma, so
// "(3,4) 5" still passes 0. WIDTH 2.5 must arrive as the whole number 2. LINE without parentheses,
// FONT without a size and INKEY without its $ expect no call.
TEST_F(PbLibGuiCases, GraphicForms) {
  // w holds "W" so that GRAPHIC WINDOW w shows the value being passed, and passed last, after the
  // four numbers.
  check("DIM w AS STRING\n@let w = \"W\"\n",
        {
            {"graphic line (1, 2)-(3, 4)", {"bestof_graphics_draw_line"},
             "bestof_graphics_draw_line(0, 1, 2, 3, 4, 0)"},
            {"GRAPHIC LINE (1,2) - (3,4), 5", {"bestof_graphics_draw_line"},
             "bestof_graphics_draw_line(0, 1, 2, 3, 4, 5)"},
            {"GRAPHIC LINE (1,2)-(3,4) 5", {"bestof_graphics_draw_line"},
             "bestof_graphics_draw_line(0, 1, 2, 3, 4, 0)"},
            // Blanks and tabs alike between the words and the points.
            {"GRAPHIC LINE (1,2)\t-(3,4)", {"bestof_graphics_draw_line"},
             "bestof_graphics_draw_line(0, 1, 2, 3, 4, 0)"},
            {"GRAPHIC LINE 1, 2, 3, 4", {}, nullptr},
            {"GRAPHIC  LINE (1,2)-(3,4)", {"bestof_graphics_draw_line"},
             "bestof_graphics_draw_line(0, 1, 2, 3, 4, 0)"},
            {"GRAPHIC BOX (1,2)-(3,4), 3", {"bestof_graphics_draw_box"},
             "bestof_graphics_draw_box(0, 1, 2, 3, 4, 3, 1)"},
            {"GRAPHIC CIRCLE (5, 6)", {"bestof_graphics_draw_circle"},
             "bestof_graphics_draw_circle(0, 5, 6, 10, 0, 1)"},
            {"GRAPHIC CIRCLE (5, 6), 7, 2", {"bestof_graphics_draw_circle"},
             "bestof_graphics_draw_circle(0, 5, 6, 7, 2, 1)"},
            {"GRAPHIC WINDOW \"t\", 1, 2, 3, 4 TO w", {"bestof_graphics_create_window"},
             "bestof_graphics_create_window(1, 2, 3, 4, \"t\")"},
            {"GRAPHIC WINDOW w, 1, 2, 3, 4", {"bestof_graphics_create_window"},
             "bestof_graphics_create_window(1, 2, 3, 4, \"W\")"},
            {"GRAPHIC WINDOW \"t\", 1, 2, 3", {}, nullptr},
            {"GRAPHIC CLOSE", {"bestof_graphics_destroy_window"}, nullptr},
            {"GRAPHIC CLOSEALL", {}, nullptr},
            {"GRAPHIC CLEAR", {}, nullptr},
            {"GRAPHIC COLOR 4", {"bestof_graphics_set_color"}, "bestof_graphics_set_color(0, 4, 0)"},
            {"GRAPHIC COLOR -1, 2", {"bestof_graphics_set_color"}, "bestof_graphics_set_color(0, -1, 2)"},
            {"GRAPHIC WIDTH 2.5", {"bestof_graphics_set_width"}, "bestof_graphics_set_width(0, 2)"},
            {"GRAPHIC FONT \"Arial\"", {}, nullptr},
            {"GRAPHIC FONT \"Arial\", 12", {"bestof_graphics_set_font"},
             "bestof_graphics_set_font(0, \"Arial\", 12, 0)"},
            {"GRAPHIC PRINT \"hi\"", {"bestof_graphics_print"}, nullptr},
            {"GRAPHIC INKEY$ TO k", {"bestof_graphics_inkey"}, "bestof_graphics_inkey(0)"},
            {"GRAPHIC INKEY", {}, nullptr},
            {"GRAPHIC WAITKEY$", {"bestof_graphics_waitkey"}, nullptr},
            {"GRAPHIC BITMAP LOAD \"a.bmp\"", {"bestof_graphics_bitmap_load"}, nullptr},
            {"GRAPHIC BITMAP SAVE \"a.bmp\"", {"bestof_graphics_bitmap_save"}, nullptr},
            {"GRAPHIC GET PIXEL (3, 4)", {}, nullptr},
            {"GRAPHIC POINT 3, 4", {"bestof_graphics_get_pixel"}, "bestof_graphics_get_pixel(0, 3, 4)"},
            {"GRAPHIC PSET 3, 4", {}, nullptr},
            {"GRAPHIC SET PIXEL 3, 4, 15", {"bestof_graphics_set_pixel"}, "bestof_graphics_set_pixel(0, 3, 4, 15)"},
        });
}

// The GRAPHIC PRINT row in the table names only the call, so the text is checked here. Unlike the
// kind in CONTROL ADD, this operand is evaluated as an expression, and its quotes are not part of
// the stored text.
TEST_F(PbLibGui, GraphicPrintOfAQuotedTextPassesThatText) {
  pb_lib_result r = run("GRAPHIC PRINT \"hi\"");
  ir_global* text = global(".pb.str.0");
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text->string_bytes.data), "hi");
}

}  // namespace
}  // namespace korvex::test
