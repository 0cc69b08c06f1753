/* ERROR$: the message of a run-time error number. */
#include "rt_common.h"

/* Turns a run-time error number into its message text through one sorted constant table.
   bestof_error_str passes the number to rt_error_lookup, which halves the table until a row
   matches, and then hands the result to bestof__rt_dup, so the caller gets a string of its own and
   not a pointer into the table. The table is constant and the search keeps its state in locals, so
   lookups need no lock and no set-up call. */
typedef struct rt_error_row {
  /* The search key. Rows must ascend by it without repeats: a row out of order can be skipped by
     the halving, and of two equal rows the one probed first would win. */
  i32 number;
  /* A string literal that lives as long as the program, so it must not be freed. Several numbers
     share a text (7, 2001 and 31001 are all "Out of memory"), so a message does not lead back to
     one number. No row holds null here, which leaves null free to mean "no row". */
  const char* message;
} rt_error_row;

/* Sorted by number for the binary search of rt_error_lookup. */
static const rt_error_row rt_errors[] = {
    {0, "No error"},
    {1, "Illegal function call"},
    {2, "Overflow"},
    {3, "RETURN without GOSUB"},
    {4, "Subscript out of range"},
    {5, "Illegal function call"},
    {6, "Overflow"},
    {7, "Out of memory"},
    {9, "Subscript out of range"},
    {10, "Duplicate definition"},
    {11, "Division by zero"},
    {13, "Type mismatch"},
    {14, "Out of string space"},
    {16, "Expression too complex"},
    {17, "Can't perform requested operation"},
    {18, "User interrupt occurred"},
    {20, "RESUME without error"},
    {28, "Out of stack space"},
    {35, "Sub or Function not defined"},
    {47, "Too many DLL application clients"},
    {48, "Error in loading DLL"},
    {49, "Bad DLL calling convention"},
    {51, "Internal error"},
    {52, "Bad file name or number"},
    {53, "File not found"},
    {54, "Bad file mode"},
    {55, "File already open"},
    {57, "Device I/O error"},
    {58, "File already exists"},
    {59, "Bad record length"},
    {61, "Disk full"},
    {62, "Input past end of file"},
    {63, "Bad record number"},
    {64, "Bad file name"},
    {67, "Too many files"},
    {68, "Device unavailable"},
    {70, "Permission denied"},
    {71, "Disk not ready"},
    {74, "Can't rename with different drive"},
    {75, "Path/File access error"},
    {76, "Path not found"},
    {91, "Object variable not set"},
    {92, "For loop not initialized"},
    {93, "Invalid pattern string"},
    {94, "Illegal use of NULL"},
    {95, "User-defined error"},
    {96, "Unable to sink events"},
    {97, "Can't call Friend procedure"},
    {98, "A property or method call can't include a reference"},
    {321, "Invalid file format"},
    {322, "Can't create necessary temporary file"},
    {325, "Format in resource file"},
    {380, "Invalid property value"},
    {381, "Invalid property-array index"},
    {382, "Set not supported at runtime"},
    {383, "Set not supported (read-only property)"},
    {385, "Need property-array index"},
    {387, "Set not permitted"},
    {393, "Get not supported at runtime"},
    {394, "Get not supported (write-only property)"},
    {422, "Property not found"},
    {423, "Property or method not found"},
    {424, "Object required"},
    {429, "ActiveX component can't create object"},
    {430, "Class doesn't support Automation"},
    {432, "File name or class name not found during Automation operation"},
    {438, "Object doesn't support this property or method"},
    {440, "Automation error"},
    {442, "Connection to type library or object library for remote process has been lost"},
    {443, "Automation object doesn't have a default value"},
    {445, "Object doesn't support this action"},
    {446, "Object doesn't support named arguments"},
    {447, "Object doesn't support current locale setting"},
    {448, "Named argument not found"},
    {449, "Argument not optional"},
    {450, "Wrong number of arguments"},
    {451, "Object not a collection"},
    {452, "Invalid ordinal"},
    {453, "Specified DLL function not found"},
    {454, "Code resource not found"},
    {455, "Code resource lock error"},
    {457, "This key is already associated with an element of this collection"},
    {458, "Variable uses a type not supported in Visual Basic"},
    {459, "This component doesn't support events"},
    {460, "Invalid Clipboard format"},
    {461, "Method or data member not found"},
    {462, "The remote server machine does not exist or is unavailable"},
    {463, "Class not registered on local machine"},
    {481, "Invalid picture"},
    {482, "Printer error"},
    {483, "Print driver does not support specified property"},
    {484, "Problem getting printer information"},
    {485, "Invalid picture type"},
    {486, "Can't print form image to this type of printer"},
    {520, "Can't empty Clipboard"},
    {521, "Can't open Clipboard"},
    {735, "Can't save file to TEMP"},
    {744, "Search text not found"},
    {746, "Replacements too long"},
    {1004, "Invalid parameter"},
    {1005, "Unsupported format"},
    {2001, "Out of memory"},
    {31001, "Out of memory"},
    {31004, "No object"},
    {31018, "Class is not set"},
    {31027, "Unable to activate object"},
    {31032, "Unable to create embedded object"},
    {31036, "Error saving to file"},
    {31037, "Error loading from file"},
};

/* Taken from the array itself, so a new row needs no count to be updated, only its sorted place. */
#define RT_ERROR_ROWS (sizeof rt_errors / sizeof rt_errors[0])

/* The message of an error number, or null when no row holds it: a binary
 * search that matches a row by the low 32 bits of the number and steps by
 * the whole number. */
static const char* rt_error_lookup(i64 number) {
  /* For a number that fits in 32 signed bits the key equals it, so the equality test and the
     ordering test below agree. */
  i32 key = (i32)(u32)number;
  /* The candidates are the rows from lo up to but not including hi, so hi starts one past the last
     row. */
  u64 lo = 0, hi = RT_ERROR_ROWS;
  while (lo < hi) {
    /* Rounds down, so mid stays below hi and is a valid index. Number 53 probes indexes 54 (382),
       27 (57), 13 (16), 20 (48) and 24, which matches. */
    u64 mid = (lo + hi) / 2;
    if (rt_errors[mid].number == key) return rt_errors[mid].message;
    /* A negative number is below the first row's 0, so hi falls to 0 and the loop ends. */
    if (rt_errors[mid].number < number)
      lo = mid + 1;
    else
      hi = mid;
  }
  /* Reached once lo meets hi: number 8 ends with both at 8, between the rows for 7 and 9. */
  return (const char*)RT_NULL;
}

/* A new heap string with the message, or an empty one for a number that no
 * row holds (8, 10, 12 ...). */
char* bestof_error_str(i64 number) { return bestof__rt_dup(rt_error_lookup(number)); }
