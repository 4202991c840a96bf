// Renders Markdown from standard input to HTML on standard output with the reader named by the
// first argument, set up as permissively as a web page might use it: raw HTML let through and,
// for markdown-it, bare web addresses linked.
'use strict';
const reader = process.argv[2];
const input = require('fs').readFileSync(0, 'utf8');
if (reader === 'markdown-it') {
  const md = require('markdown-it')({ html: true, linkify: true });
  process.stdout.write(md.render(input));
} else if (reader === 'commonmark') {
  const commonmark = require('commonmark');
  const html = new commonmark.HtmlRenderer({ safe: false }).render(new commonmark.Parser().parse(input));
  process.stdout.write(html);
} else {
  process.stderr.write('usage: render.js markdown-it|commonmark\n');
  process.exit(2);
}
