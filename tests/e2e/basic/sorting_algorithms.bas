' Sorting algorithms as whole routines over dynamic arrays passed as
' parameters: a recursive quicksort, a merge sort with a LOCAL work array
' per call, a heap sort with a sift-down SUB, and an insertion sort of
' strings; each result is checked against ARRAY SORT and a binary search
' finds values in the sorted data.
SUB QuickSort(a() AS LONG, BYVAL lo AS LONG, BYVAL hi AS LONG)
  LOCAL i AS LONG, j AS LONG, pivot AS LONG
  IF lo >= hi THEN EXIT SUB
  pivot = a((lo + hi) / 2)
  i = lo : j = hi
  DO WHILE i <= j
    DO WHILE a(i) < pivot : INCR i : LOOP
    DO WHILE a(j) > pivot : DECR j : LOOP
    IF i <= j THEN
      SWAP a(i), a(j)
      INCR i : DECR j
    END IF
  LOOP
  QuickSort a(), lo, j
  QuickSort a(), i, hi
END SUB

SUB MergeSort(a() AS LONG, BYVAL lo AS LONG, BYVAL hi AS LONG)
  LOCAL mid AS LONG, i AS LONG, j AS LONG, k AS LONG
  IF hi - lo < 1 THEN EXIT SUB
  mid = (lo + hi) / 2
  MergeSort a(), lo, mid
  MergeSort a(), mid + 1, hi
  LOCAL w() AS LONG
  REDIM w(hi - lo)
  i = lo : j = mid + 1 : k = 0
  WHILE i <= mid OR j <= hi
    IF j > hi THEN
      w(k) = a(i) : INCR i
    ELSEIF i > mid THEN
      w(k) = a(j) : INCR j
    ELSEIF a(i) <= a(j) THEN
      w(k) = a(i) : INCR i
    ELSE
      w(k) = a(j) : INCR j
    END IF
    INCR k
  WEND
  FOR k = 0 TO hi - lo
    a(lo + k) = w(k)
  NEXT
END SUB

SUB SiftDown(a() AS LONG, BYVAL start AS LONG, BYVAL last AS LONG)
  LOCAL root AS LONG, child AS LONG
  root = start
  DO WHILE root * 2 + 1 <= last
    child = root * 2 + 1
    IF child + 1 <= last THEN
      IF a(child) < a(child + 1) THEN INCR child
    END IF
    IF a(root) < a(child) THEN
      SWAP a(root), a(child)
      root = child
    ELSE
      EXIT DO
    END IF
  LOOP
END SUB

SUB HeapSort(a() AS LONG, BYVAL n AS LONG)
  LOCAL start AS LONG, last AS LONG
  FOR start = (n - 2) / 2 TO 0 STEP -1
    SiftDown a(), start, n - 1
  NEXT
  FOR last = n - 1 TO 1 STEP -1
    SWAP a(0), a(last)
    SiftDown a(), 0, last - 1
  NEXT
END SUB

SUB InsertionSort(s() AS STRING, BYVAL n AS LONG)
  LOCAL i AS LONG, j AS LONG, t AS STRING
  FOR i = 1 TO n - 1
    t = s(i)
    j = i - 1
    DO WHILE j >= 0
      IF s(j) <= t THEN EXIT DO
      s(j + 1) = s(j)
      DECR j
    LOOP
    s(j + 1) = t
  NEXT
END SUB

FUNCTION Find(a() AS LONG, BYVAL n AS LONG, BYVAL v AS LONG) AS LONG
  LOCAL lo AS LONG, hi AS LONG, m AS LONG
  lo = 0 : hi = n - 1
  WHILE lo <= hi
    m = (lo + hi) / 2
    IF a(m) = v THEN FUNCTION = m : EXIT FUNCTION
    IF a(m) < v THEN lo = m + 1 ELSE hi = m - 1
  WEND
  FUNCTION = -1
END FUNCTION

FUNCTION Differences(a() AS LONG, b() AS LONG, BYVAL n AS LONG) AS LONG
  LOCAL i AS LONG, d AS LONG
  FOR i = 0 TO n - 1
    IF a(i) <> b(i) THEN INCR d
  NEXT
  FUNCTION = d
END FUNCTION

FUNCTION PBMAIN() AS LONG
  LOCAL n AS LONG, i AS LONG, seed AS QUAD
  n = 2000
  REDIM ref(n - 1) AS LONG, q(n - 1) AS LONG, m(n - 1) AS LONG, h(n - 1) AS LONG
  seed = 2026
  FOR i = 0 TO n - 1
    seed = (seed * 6364136223846793005 + 1442695040888963407)
    ref(i) = (seed SHR 33) MOD 10000
    IF ref(i) < 0 THEN ref(i) = -ref(i)
    q(i) = ref(i) : m(i) = ref(i) : h(i) = ref(i)
  NEXT
  ARRAY SORT ref()
  QuickSort q(), 0, n - 1
  MergeSort m(), 0, n - 1
  HeapSort h(), n
  PRINT "quick"; Differences(ref(), q(), n); " merge"; Differences(ref(), m(), n); " heap"; Differences(ref(), h(), n)
  PRINT "min"; ref(0); " max"; ref(n - 1); " found"; Find(ref(), n, ref(777)) <= 777; Find(ref(), n, 10001)
  REDIM w(7) AS STRING
  w(0) = "pear" : w(1) = "apple" : w(2) = "fig" : w(3) = "banana"
  w(4) = "Apple" : w(5) = "cherry" : w(6) = "date" : w(7) = "apple"
  InsertionSort w(), 8
  FOR i = 0 TO 7 : PRINT w(i); " "; : NEXT : PRINT
END FUNCTION
