/* SPDX-License-Identifier: MIT
 *
 * bench_floor: the least work a font-folder scan can do, used by the benchmark
 * as the speed floor that vezuzada-scan is compared with.
 *
 *   bench_floor [--writeouts] [--hints K] DIRECTORY REPORT
 *
 * It lists DIRECTORY (every entry whose name ends in ".ttf", any case), opens
 * each file, takes its size and date with fstat, reads the offset table and
 * the table directory, the 'name' table header and records, the strings of
 * name IDs 1, 2, 3 and 5 (platform 3 encoding 1 preferred, Macintosh Roman
 * accepted) and the first 86 bytes of 'OS/2', and appends one row of 49
 * '|'-terminated cells (about 600 bytes: the file name, size, date and time,
 * the four strings as stored, the OS/2 fields, six of them 34-character bit
 * strings) to a single buffer that is written to REPORT with one write at the
 * end (or whenever it grows past 8 MiB). Bytes already read are not read
 * again, and a 'name' table of at most 64 KiB is read in one call. The rows
 * are not the program's report rows: they only have about the same size and
 * cost to build.
 *
 * With --writeouts the rows go to REPORT through a buffer of 128 bytes that is
 * written out, one write each, when it is full, after the file cells of every
 * row, before each of the four naming strings and at the end: the write-outs
 * that vezuzada-scan's report makes, at their cost.
 *
 * With --hints K the folder is listed first, and before each font is read the
 * K entries after it are opened ahead (looked at first unless listed as
 * regular files, opened only when they are regular files) and the kernel is
 * told which of their bytes come next, as vezuzada-scan's read-ahead does:
 * posix_fadvise(POSIX_FADV_WILLNEED) on the head of each file (its table
 * directory); once a read that does not wait (preadv2 with RWF_NOWAIT) finds
 * that head in memory, the directory is parsed and the 'name' and 'OS/2'
 * ranges it locates are hinted too. On a file system where a read cannot be
 * told not to wait (EOPNOTSUPP: tmpfs, FUSE, most network shares), mincore(2)
 * tells whether the head has come in. A file of at most 64 KiB that cachestat(2)
 * finds out of memory is hinted whole instead, in one request. A file whose head is in memory at
 * the open (cachestat(2), else the read that does not wait) was read before and gets no hint.
 * Nothing hinted is used as the font's bytes: the font is read the same way as without hints. K is
 * 1 to 256.
 *
 * Fonts are untrusted input: every offset and length read from a file is
 * checked against the file size and the bytes actually read.
 */
#define _GNU_SOURCE
#define _FILE_OFFSET_BITS 64

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#define FLUSH_AT (8u << 20)
#define HEAD_READ 4096u  /* first read: offset table + table directory */
#define MAX_TABLES 1024u /* numTables is 16-bit; this bounds the buffer */
#define NAME_READ 65536u /* a 'name' table up to this size is read whole, in one call */
#define MAX_STRING 1024u /* bytes of one name string read */
#define OS2_BYTES 86u
#define WHOLE_FILE 65536u     /* --hints: a file of at most this many bytes is hinted whole */
#define MAX_HINTS 256u        /* --hints K: at most this many entries ahead */
#define NAME_HINT 65536u      /* bytes of a 'name' table hinted */
#define SMALL_TABLE_HINT 512u /* bytes of 'OS/2' hinted */

/* ---- output buffer ---- */

static char *out;
static size_t out_len, out_cap;
static int out_fd = -1;

static void die(const char *what) {
  perror(what);
  exit(1);
}

static void flush_out(void) {
  size_t done = 0;
  while (done < out_len) {
    ssize_t n = write(out_fd, out + done, out_len - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      die("write");
    }
    done += (size_t)n;
  }
  out_len = 0;
}

/* ---- the 128-byte report buffer of --writeouts ---- */

static int writeouts;
static char small[128];
static size_t small_len;
/* Where, in the row being built in `out`, the buffer is written out. */
static size_t marks[8];
static int mark_count;

static void write_all(const char *p, size_t n) {
  while (n > 0) {
    ssize_t w = write(out_fd, p, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      die("write");
    }
    p += w;
    n -= (size_t)w;
  }
}

static void small_flush(void) {
  if (small_len) write_all(small, small_len);
  small_len = 0;
}

static void small_append(const char *p, size_t n) {
  while (n > 0) {
    size_t take = sizeof small - small_len < n ? sizeof small - small_len : n;
    memcpy(small + small_len, p, take);
    small_len += take;
    p += take;
    n -= take;
    if (small_len == sizeof small) small_flush();
  }
}

/* Sends what `out` holds through the small buffer, written out at the marks. */
static void small_drain(void) {
  size_t at = 0;
  for (int i = 0; i < mark_count; ++i) {
    small_append(out + at, marks[i] - at);
    small_flush();
    at = marks[i];
  }
  small_append(out + at, out_len - at);
  out_len = 0;
  mark_count = 0;
}

static inline void mark(void) {
  if (writeouts) marks[mark_count++] = out_len;
}

/* Makes room for at least `need` more bytes. */
static void reserve(size_t need) {
  if (out_len + need <= out_cap) return;
  size_t cap = out_cap ? out_cap : (1u << 20);
  while (cap < out_len + need) cap *= 2;
  char *p = realloc(out, cap);
  if (!p) die("realloc");
  out = p;
  out_cap = cap;
}

static inline void put_mem(const void *s, size_t n) {
  memcpy(out + out_len, s, n);
  out_len += n;
}

static inline void put_ch(char c) { out[out_len++] = c; }

static inline void put_u64(uint64_t v) {
  char tmp[24];
  int i = 24;
  do {
    tmp[--i] = (char)('0' + v % 10);
    v /= 10;
  } while (v);
  put_mem(tmp + i, (size_t)(24 - i));
}

static inline void put_i64(int64_t v) {
  if (v < 0) {
    put_ch('-');
    put_u64((uint64_t)0 - (uint64_t)v);
  } else {
    put_u64((uint64_t)v);
  }
}

static inline void put_2d(int v) {
  put_ch((char)('0' + v / 10 % 10));
  put_ch((char)('0' + v % 10));
}

/* 34 characters: "0b" and the 32 bits, most significant first. */
static inline void put_bits(uint32_t v) {
  put_ch('0');
  put_ch('b');
  for (int i = 31; i >= 0; --i) put_ch((char)('0' + ((v >> i) & 1u)));
}

/* ---- big-endian reads ---- */

static inline uint16_t be16(const unsigned char *p) { return (uint16_t)(p[0] << 8 | p[1]); }
static inline uint32_t be32(const unsigned char *p) {
  return (uint32_t)p[0] << 24 | (uint32_t)p[1] << 16 | (uint32_t)p[2] << 8 | p[3];
}

/* Reads exactly `len` bytes at `off` unless the file is shorter; returns the count read. */
static size_t read_at(int fd, void *buf, size_t len, uint64_t off) {
  size_t got = 0;
  while (got < len) {
    ssize_t n = pread(fd, (char *)buf + got, len - got, (off_t)(off + got));
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (n == 0) break;
    got += (size_t)n;
  }
  return got;
}

/* ---- name strings ---- */

struct name_pick {
  const unsigned char *text; /* the string's bytes once read */
  uint32_t off, len;         /* within the file, checked */
  int rank; /* 0 none, 1 Macintosh Roman, 2 Windows Unicode, 3 Windows Unicode US English */
};

/* A cell must not hold the separator or a line break. */
static inline char clean(unsigned c) { return (c < 0x20 || c == '|' || c == 0x7f) ? ' ' : (char)c; }

/* Appends the string `s` (n bytes) as it is stored, a UTF-16 string with its
 * two bytes a character, as the least work; only the bytes that would break
 * the row are replaced. */
static void put_name(const unsigned char *s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    unsigned char c = s[i];
    out[out_len + i] = (c == '|' || c == '\n' || c == '\r') ? ' ' : (char)c;
  }
  out_len += n;
}

/* ---- one font ---- */

struct font {
  uint64_t size;
  time_t mtime;
  struct name_pick names[4]; /* IDs 1, 2, 3, 5 */
  unsigned char os2[OS2_BYTES];
  size_t os2_len;
};

/* The first read: the offset table, the directory and whatever follows them
 * (often the OS/2 table), kept so that later reads of those bytes cost nothing. */
static unsigned char head_buf[12 + 16 * MAX_TABLES > HEAD_READ ? 12 + 16 * MAX_TABLES : HEAD_READ];
static uint64_t head_off;
static size_t head_got;
/* The 'name' table, whole when it is at most NAME_READ bytes, else its header and records. */
static unsigned char name_buf[NAME_READ];
static unsigned char str_buf[4][MAX_STRING];

/* The `len` bytes at file offset `off`: from head_buf when they were read already, else read
 * into `dst`. Returns where they are and sets *got to how many there are. */
static const unsigned char *fetch(int fd, uint64_t off, size_t len, unsigned char *dst,
                                  size_t *got) {
  if (off >= head_off && off + len <= head_off + head_got) {
    *got = len;
    return head_buf + (off - head_off);
  }
  *got = read_at(fd, dst, len, off);
  return dst;
}

/* Fills `f` from the open file; returns 0 when the file is no usable font (the row is still
 * written). */
static int read_font(int fd, struct font *f) {
  head_off = 0;
  head_got = read_at(fd, head_buf, HEAD_READ < f->size ? HEAD_READ : (size_t)f->size, 0);
  size_t got = head_got;
  if (got < 12) return 0;
  uint64_t base = 0;
  if (memcmp(head_buf, "ttcf", 4) == 0) { /* a collection: its first font */
    if (got < 16) return 0;
    base = be32(head_buf + 12);
    if (base + 12 > f->size) return 0;
    head_off = base;
    head_got = got = read_at(
        fd, head_buf, HEAD_READ < f->size - base ? HEAD_READ : (size_t)(f->size - base), base);
    if (got < 12) return 0;
  }
  unsigned num_tables = be16(head_buf + 4);
  if (num_tables > MAX_TABLES) num_tables = MAX_TABLES;
  size_t dir_end = 12 + 16 * (size_t)num_tables;
  if (dir_end > got) { /* a long directory: read the rest */
    if (base + dir_end > f->size) return 0;
    got += read_at(fd, head_buf + got, dir_end - got, base + got);
    head_got = got;
    if (got < dir_end) return 0;
  }
  uint32_t name_off = 0, name_len = 0, os2_off = 0, os2_len = 0;
  for (unsigned i = 0; i < num_tables; ++i) {
    const unsigned char *e = head_buf + 12 + 16 * i;
    uint32_t off = be32(e + 8), len = be32(e + 12);
    if ((uint64_t)off + len > f->size) continue; /* out of the file: ignored */
    if (memcmp(e, "name", 4) == 0) {
      name_off = off;
      name_len = len;
    } else if (memcmp(e, "OS/2", 4) == 0) {
      os2_off = off;
      os2_len = len;
    }
  }

  if (os2_len) {
    size_t n;
    const unsigned char *p =
        fetch(fd, os2_off, os2_len < OS2_BYTES ? os2_len : OS2_BYTES, f->os2, &n);
    if (p != f->os2) memcpy(f->os2, p, n);
    f->os2_len = n;
  }

  if (name_len < 6) return 1;
  size_t have;
  const unsigned char *nt =
      fetch(fd, name_off, name_len < NAME_READ ? name_len : NAME_READ, name_buf, &have);
  if (have < 6) return 1;
  unsigned count = be16(nt + 2), storage = be16(nt + 4);
  if (count > (have - 6) / 12) count = (unsigned)((have - 6) / 12);
  for (unsigned i = 0; i < count; ++i) {
    const unsigned char *r = nt + 6 + 12 * i;
    unsigned platform = be16(r), encoding = be16(r + 2), language = be16(r + 4), id = be16(r + 6);
    uint32_t len = be16(r + 8), off = be16(r + 10);
    int slot = id == 1 ? 0 : id == 2 ? 1 : id == 3 ? 2 : id == 5 ? 3 : -1;
    if (slot < 0) continue;
    int rank = 0;
    if (platform == 3 && encoding == 1)
      rank = language == 0x409 ? 3 : 2;
    else if (platform == 1 && encoding == 0)
      rank = 1;
    if (rank <= f->names[slot].rank) continue;
    uint32_t start = storage + off;
    if ((uint64_t)start + len > name_len) continue; /* outside the table */
    if (len > MAX_STRING) len = MAX_STRING;
    f->names[slot].off = start;
    f->names[slot].len = len;
    f->names[slot].rank = rank;
  }
  for (int k = 0; k < 4; ++k) {
    struct name_pick *p = &f->names[k];
    if (!p->rank) continue;
    if ((uint64_t)p->off + p->len <= have) { /* within the bytes read */
      p->text = nt + p->off;
    } else { /* a large table: the string alone */
      size_t n;
      p->text = fetch(fd, (uint64_t)name_off + p->off, p->len, str_buf[k], &n);
      p->len = (uint32_t)n;
    }
  }
  return 1;
}

static void put_row(const char *name, size_t name_len, const struct font *f) {
  size_t need = name_len + 2048;
  for (int k = 0; k < 4; ++k) need += f->names[k].len;
  reserve(need);

  put_mem(name, name_len);
  put_ch('|');
  put_u64(f->size);
  put_ch('|');
  struct tm tm;
  localtime_r(&f->mtime, &tm);
  put_u64((uint64_t)(tm.tm_year + 1900));
  put_ch('-');
  put_2d(tm.tm_mon + 1);
  put_ch('-');
  put_2d(tm.tm_mday);
  put_ch('|');
  put_2d(tm.tm_hour);
  put_ch(':');
  put_2d(tm.tm_min);
  put_ch(':');
  put_2d(tm.tm_sec);
  put_ch('|');
  mark();
  for (int k = 0; k < 4; ++k) {
    if (f->names[k].rank) {
      mark();
      put_name(f->names[k].text, f->names[k].len);
    }
    put_ch('|');
  }

  /* OS/2: the missing part of a short table reads as zeros. */
  unsigned char o[OS2_BYTES];
  memset(o, 0, sizeof o);
  memcpy(o, f->os2, f->os2_len);
  const unsigned char *p = o;
#define U16()         \
  do {                \
    put_u64(be16(p)); \
    put_ch('|');      \
    p += 2;           \
  } while (0)
#define S16()                  \
  do {                         \
    put_i64((int16_t)be16(p)); \
    put_ch('|');               \
    p += 2;                    \
  } while (0)
  U16();                              /* version */
  S16();                              /* xAvgCharWidth */
  U16();                              /* usWeightClass */
  U16();                              /* usWidthClass */
  U16();                              /* fsType */
  for (int i = 0; i < 10; ++i) S16(); /* sub/superscript sizes and offsets, strikeout */
  S16();                              /* sFamilyClass */
  for (int i = 0; i < 10; ++i) {      /* panose */
    put_u64(*p++);
    put_ch('|');
  }
  for (int i = 0; i < 4; ++i) { /* ulUnicodeRange1..4 */
    put_bits(be32(p));
    put_ch('|');
    p += 4;
  }
  for (int i = 0; i < 4; ++i) put_ch(clean(*p++)); /* achVendID */
  put_ch('|');
  U16();                        /* fsSelection */
  U16();                        /* usFirstCharIndex */
  U16();                        /* usLastCharIndex */
  S16();                        /* sTypoAscender */
  S16();                        /* sTypoDescender */
  S16();                        /* sTypoLineGap */
  U16();                        /* usWinAscent */
  U16();                        /* usWinDescent */
  for (int i = 0; i < 2; ++i) { /* ulCodePageRange1..2 */
    put_bits(be32(p));
    put_ch('|');
    p += 4;
  }
#undef U16
#undef S16
  put_ch('\n');
}

static int has_ttf_suffix(const char *name, size_t len) {
  if (len < 4) return 0;
  const char *s = name + len - 4;
  return s[0] == '.' && (s[1] | 0x20) == 't' && (s[2] | 0x20) == 't' && (s[3] | 0x20) == 'f';
}

/* ---- read-ahead hints (--hints K) ---- */

struct listed {
  char *name;
  size_t len;
  unsigned char type; /* d_type */
};

struct ahead {
  int fd;      /* opened ahead, or -1 */
  int pending; /* the head was hinted; its directory is not known yet */
};

static unsigned hint_depth;
static struct ahead ahead_slots[MAX_HINTS + 1]; /* entry k in slot k % (hint_depth + 1) */
static size_t next_ahead;                       /* the next entry to open ahead */
static unsigned char probe[HEAD_READ];

static void will_need(int fd, uint64_t off, uint64_t len) {
  posix_fadvise(fd, (off_t)off, (off_t)len, POSIX_FADV_WILLNEED);
}

/* Whether the first `len` bytes of the file are all in memory: 1 or 0, or -1 when cachestat(2)
 * (Linux 6.5) cannot tell. */
static int in_memory(int fd, uint64_t len) {
  if (len == 0) return 1;
  struct {
    uint64_t off, len;
  } range = {0, len};
  struct {
    uint64_t cache, dirty, writeback, evicted, recently_evicted;
  } cs;
  if (syscall(451, fd, &range, &cs, 0) != 0) return -1;
  return cs.cache >= (len + 4095) / 4096;
}

/* Reads the head into `probe` if it is in memory, without waiting: the count read, or -1 with
 * errno (EAGAIN: not in memory yet; EOPNOTSUPP: the system cannot tell). A file system that cannot
 * read without waiting (tmpfs, FUSE, network shares) is asked with mincore(2), which tells whether
 * the page has been read in. */
static ssize_t probe_head(int fd) {
  struct iovec iov = {probe, sizeof probe};
  ssize_t got;
  do {
    got = preadv2(fd, &iov, 1, 0, RWF_NOWAIT);
  } while (got < 0 && errno == EINTR);
  if (got >= 0 || errno != EOPNOTSUPP) return got;
  void *map = mmap(NULL, sizeof probe, PROT_READ, MAP_SHARED, fd, 0);
  if (map == MAP_FAILED) {
    errno = EOPNOTSUPP;
    return -1;
  }
  unsigned char in = 0;
  int asked = mincore(map, sizeof probe, &in);
  munmap(map, sizeof probe);
  if (asked != 0 || !(in & 1)) {
    errno = asked != 0 ? EOPNOTSUPP : EAGAIN;
    return -1;
  }
  return (ssize_t)read_at(fd, probe, sizeof probe, 0);
}

/* Hints the 'name' and 'OS/2' ranges of the directory in the `have` bytes of `probe` that lie
 * past them. */
static void hint_tables(int fd, size_t have) {
  if (have < 12) return;
  size_t records = be16(probe + 4);
  if (records > (have - 12) / 16) records = (have - 12) / 16;
  for (size_t i = 0; i < records; ++i) {
    const unsigned char *e = probe + 12 + 16 * i;
    uint64_t cap;
    if (memcmp(e, "name", 4) == 0)
      cap = NAME_HINT;
    else if (memcmp(e, "OS/2", 4) == 0)
      cap = SMALL_TABLE_HINT;
    else
      continue;
    uint64_t off = be32(e + 8), len = be32(e + 12);
    if (len > cap) len = cap;
    if (len == 0 || off + len <= have) continue; /* nothing, or in memory with the head */
    will_need(fd, off, len);
  }
}

static void open_ahead(int dfd, const struct listed *e, struct ahead *slot) {
  slot->fd = -1;
  slot->pending = 0;
  struct stat st;
  /* Only regular files are opened, once links are followed: others are looked at first. */
  if (e->type != DT_REG && (fstatat(dfd, e->name, &st, 0) != 0 || !S_ISREG(st.st_mode))) return;
  int fd = openat(dfd, e->name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return;
  }
  slot->fd = fd;
  /* A file already in memory (a small one whole, another its head) was read before: no hint (they
   * cost more than they bring to a warm folder). cachestat(2) tells without reading; a read that
   * does not wait would start the kernel's own read-ahead of the head, four times its size. */
  int whole = (uint64_t)st.st_size <= WHOLE_FILE;
  int in = in_memory(fd, whole ? (uint64_t)st.st_size : HEAD_READ);
  if (whole && in >= 0) {
    /* A small file is hinted whole. */
    if (in == 0) will_need(fd, 0, (uint64_t)st.st_size);
    return;
  }
  if (in >= 0) {
    slot->pending = in == 0;
    if (in == 0) will_need(fd, 0, HEAD_READ);
    return;
  }
  if (probe_head(fd) < 0) {
    slot->pending = errno == EAGAIN; /* else nothing tells when the head comes in */
    will_need(fd, 0, HEAD_READ);
  }
}

/* The descriptor of entry k, opened ahead, or -1; opens and hints the entries up to k + K and
 * hints the tables of those whose directory arrived, nearest first. */
static int take_entry(int dfd, const struct listed *list, size_t count, size_t k) {
  /* Entries are opened ahead in batches of half the depth, so that their hints reach the disk
   * together. */
  size_t batch = hint_depth / 2 ? hint_depth / 2 : 1;
  if (next_ahead <= k || next_ahead + batch <= k + hint_depth + 1) {
    while (next_ahead < count && next_ahead <= k + hint_depth) {
      open_ahead(dfd, &list[next_ahead], &ahead_slots[next_ahead % (hint_depth + 1)]);
      ++next_ahead;
    }
  }
  for (size_t j = k + 1; j < next_ahead; ++j) {
    struct ahead *s = &ahead_slots[j % (hint_depth + 1)];
    if (!s->pending) continue;
    ssize_t got = probe_head(s->fd);
    if (got < 0 && errno == EAGAIN) break; /* the later ones were hinted later */
    s->pending = 0;
    if (got > 0) hint_tables(s->fd, (size_t)got);
  }
  struct ahead *s = &ahead_slots[k % (hint_depth + 1)];
  int fd = s->fd;
  s->fd = -1;
  return fd;
}

/* Lists the folder's fonts first, then reads them in that order with hints. */
static void scan_with_hints(DIR *d) {
  int dfd = dirfd(d);
  struct listed *list = NULL;
  size_t count = 0, cap = 0;
  struct dirent *e;
  while ((e = readdir(d)) != NULL) {
    size_t len = strlen(e->d_name);
    if (!has_ttf_suffix(e->d_name, len)) continue;
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) continue;
    if (count == cap) {
      cap = cap ? cap * 2 : 1024;
      list = realloc(list, cap * sizeof *list);
      if (!list) die("realloc");
    }
    list[count].name = strdup(e->d_name);
    if (!list[count].name) die("strdup");
    list[count].len = len;
    list[count].type = e->d_type;
    ++count;
  }
  for (size_t k = 0; k < count; ++k) {
    int fd = take_entry(dfd, list, count, k);
    if (fd >= 0) {
      struct stat st;
      if (fstat(fd, &st) == 0) {
        struct font f;
        memset(&f, 0, sizeof f);
        f.size = (uint64_t)st.st_size;
        f.mtime = st.st_mtime;
        read_font(fd, &f);
        put_row(list[k].name, list[k].len, &f);
        if (writeouts) {
          small_drain();
        } else if (out_len >= FLUSH_AT) {
          flush_out();
        }
      }
      close(fd);
    }
    free(list[k].name);
  }
  free(list);
}

int main(int argc, char **argv) {
  const char *self = argv[0];
  for (;;) {
    if (argc >= 2 && strcmp(argv[1], "--writeouts") == 0) {
      writeouts = 1;
      ++argv;
      --argc;
    } else if (argc >= 3 && strcmp(argv[1], "--hints") == 0) {
      char *end;
      long k = strtol(argv[2], &end, 10);
      if (*end != '\0' || k < 1 || k > (long)MAX_HINTS) {
        fprintf(stderr, "%s: --hints takes 1 to %u\n", self, MAX_HINTS);
        return 2;
      }
      hint_depth = (unsigned)k;
      argv += 2;
      argc -= 2;
    } else {
      break;
    }
  }
  if (argc != 3) {
    fprintf(stderr, "usage: %s [--writeouts] [--hints K] DIRECTORY REPORT\n", self);
    return 2;
  }
  const char *dir = argv[1];
  size_t dir_len = strlen(dir);
  while (dir_len > 1 && dir[dir_len - 1] == '/') --dir_len;

  DIR *d = opendir(dir);
  if (!d) die(dir);
  int dfd = dirfd(d);
  out_fd = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (out_fd < 0) die(argv[2]);

  /* First line: the directory, as a report starts. */
  reserve(dir_len + 2);
  put_mem(dir, dir_len);
  put_ch('\n');

  struct dirent *e;
  if (hint_depth) scan_with_hints(d);
  while (!hint_depth && (e = readdir(d)) != NULL) {
    size_t len = strlen(e->d_name);
    if (!has_ttf_suffix(e->d_name, len)) continue;
    if (e->d_type != DT_REG && e->d_type != DT_UNKNOWN && e->d_type != DT_LNK) continue;
    int fd = openat(dfd, e->d_name, O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
      close(fd);
      continue;
    }
    struct font f;
    memset(&f, 0, sizeof f);
    f.size = (uint64_t)st.st_size;
    f.mtime = st.st_mtime;
    read_font(fd, &f);
    close(fd);
    put_row(e->d_name, len, &f);
    if (writeouts) {
      small_drain();
    } else if (out_len >= FLUSH_AT) {
      flush_out();
    }
  }
  closedir(d);
  if (writeouts) {
    small_drain();
    small_flush();
  }
  flush_out();
  if (close(out_fd) != 0) die("close");
  return 0;
}
