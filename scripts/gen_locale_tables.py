#!/usr/bin/env python3
# Writes core/string/locales.h: the language, script and country name rows,
# the scripts each language is written in, and the default plural rules.
#
# Codes and their order come from scripts/locale_codes.txt; English names come
# from the iso-codes JSON files (Debian package iso-codes), with the names in
# NAME_OVERRIDES taking precedence. Run from the repository root:
#   python3 scripts/gen_locale_tables.py
import json
import re
import sys

ISO = '/usr/share/iso-codes/json/'
OUT = 'core/string/locales.h'

# Names the iso-codes files lack or spell differently from what the engine
# shows. Codes missing from both are a generation error.
LANGUAGE_NAMES = {
	'aa': 'Afar', 'ab': 'Abkhazian', 'aeb': 'Tunisian Arabic', 'en': 'English', 'de': 'German',
	'nb': 'Norwegian Bokmål', 'pro': 'Old Provençal', 'vo': 'Volapük', 'zh': 'Chinese',
	'yue': 'Yue Chinese', 'tlh': 'Klingon', 'ber': 'Berber', 'sh': 'Serbo-Croatian',
	'mo': 'Moldavian', 'frc': 'Cajun French', 'pr': 'Pirate', 'cmn': 'Mandarin Chinese',
	'hsn': 'Xiang Chinese', 'gan': 'Gan Chinese', 'hak': 'Hakka Chinese', 'nan': 'Min Nan Chinese',
	'wuu': 'Wu Chinese', 'lzh': 'Literary Chinese', 'el': 'Greek', 'grc': 'Ancient Greek',
	'ne': 'Nepali', 'ms': 'Malay', 'sw': 'Swahili', 'fa': 'Persian', 'ar': 'Arabic',
	'ku': 'Kurdish', 'ckb': 'Central Kurdish', 'km': 'Khmer', 'ky': 'Kyrgyz', 'or': 'Odia',
	'pa': 'Punjabi', 'ps': 'Pashto', 'si': 'Sinhala', 'es': 'Spanish', 'nl': 'Dutch',
	'ca': 'Catalan', 'gd': 'Scottish Gaelic', 'ht': 'Haitian Creole', 'ii': 'Sichuan Yi',
	'oc': 'Occitan', 'ug': 'Uyghur', 'dv': 'Dhivehi', 'li': 'Limburgish', 'lb': 'Luxembourgish',
	'to': 'Tongan', 'ia': 'Interlingua', 'kl': 'Kalaallisut', 'os': 'Ossetic', 'rn': 'Rundi',
	'ny': 'Nyanja', 'fy': 'Western Frisian', 'sq': 'Albanian', 'se': 'Northern Sami',
}
SCRIPT_NAMES = {
	'Adlm': 'Adlam', 'Arab': 'Arabic', 'Cyrl': 'Cyrillic', 'Deva': 'Devanagari', 'Hani': 'Han',
	'Hans': 'Simplified Han', 'Hant': 'Traditional Han', 'Latn': 'Latin', 'Nshu': 'Nüshu',
	'Zanb': 'Zanabazar Square', 'Geok': 'Khutsuri', 'Hrkt': 'Japanese syllabaries',
	'Kitl': 'Khitan large script', 'Kits': 'Khitan small script', 'Hluw': 'Anatolian Hieroglyphs',
	'Chrs': 'Chorasmian', 'Cpmn': 'Cypro-Minoan', 'Diak': 'Dives Akuru', 'Dogr': 'Dogra',
	'Elym': 'Elymaic', 'Gong': 'Gunjala Gondi', 'Gonm': 'Masaram Gondi', 'Hmnp': 'Nyiakeng Puachue Hmong',
	'Kawi': 'Kawi', 'Maka': 'Makasar', 'Medf': 'Medefaidrin', 'Nagm': 'Nag Mundari', 'Nand': 'Nandinagari',
	'Nkdb': 'Naxi Dongba', 'Ougr': 'Old Uyghur', 'Pcun': 'Proto-Cuneiform', 'Pelm': 'Proto-Elamite',
	'Psin': 'Proto-Sinaitic', 'Ranj': 'Ranjana', 'Rohg': 'Hanifi Rohingya', 'Shui': 'Shuishu',
	'Sogd': 'Sogdian', 'Sogo': 'Old Sogdian', 'Soyo': 'Soyombo', 'Tnsa': 'Tangsa', 'Toto': 'Toto',
	'Vith': 'Vithkuqi', 'Wcho': 'Wancho', 'Yezi': 'Yezidi',
}
COUNTRY_NAMES = {
	'AC': 'Ascension Island', 'AN': 'Netherlands Antilles', 'CP': 'Clipperton Island',
	'CQ': 'Island of Sark', 'DG': 'Diego Garcia', 'EA': 'Ceuta and Melilla', 'EU': 'European Union',
	'EZ': 'Eurozone', 'FX': 'France, Metropolitan', 'IC': 'Canary Islands', 'TA': 'Tristan da Cunha',
	'XK': 'Kosovo', 'UM': 'U.S. Outlying Islands', 'US': 'United States of America',
	'GB': 'United Kingdom', 'TW': 'Taiwan', 'CI': "Côte d'Ivoire", 'AX': 'Åland Islands',
	'BO': 'Bolivia', 'VE': 'Venezuela', 'IR': 'Iran', 'KP': 'North Korea', 'KR': 'South Korea',
	'RU': 'Russia', 'SY': 'Syria', 'TZ': 'Tanzania', 'VN': 'Vietnam', 'LA': 'Laos',
	'MD': 'Moldova', 'FM': 'Micronesia', 'PS': 'Palestine', 'VA': 'Vatican City',
	'BQ': 'Caribbean Netherlands', 'CD': 'Congo (Kinshasa)', 'CG': 'Congo (Brazzaville)',
	'MK': 'North Macedonia', 'CZ': 'Czechia', 'BN': 'Brunei',
}


def read_sections(path):
	sections = {}
	current = None
	for line in open(path, encoding='utf-8'):
		line = line.rstrip('\n')
		if not line or line.startswith('#'):
			continue
		m = re.match(r'^\[(\w+)\]$', line)
		if m:
			current = m.group(1)
			sections[current] = []
		else:
			sections[current].append(line)
	return sections


def clean(name):
	# "Provençal, Old (to 1500)" style qualifiers carry no meaning for display.
	name = re.sub(r'\s*\([^)]*\d[^)]*\)$', '', name)
	return name


def c_string(text):
	out = ''
	for ch in text.encode('utf-8'):
		if ch == 0x22 or ch == 0x5C:
			out += '\\' + chr(ch)
		elif 0x20 <= ch < 0x7F:
			out += chr(ch)
		else:
			out += '\\x%02x""' % ch
	return '"' + out + '"'


def main():
	sec = read_sections('scripts/locale_codes.txt')
	languages = sec['languages'][0].split(' ')
	scripts = sec['scripts'][0].split(' ')
	countries = sec['countries'][0].split(' ')

	lang_iso = {}
	for e in json.load(open(ISO + 'iso_639-3.json'))['639-3']:
		lang_iso.setdefault(e['alpha_3'], e['name'])
		if 'alpha_2' in e:
			lang_iso.setdefault(e['alpha_2'], e['name'])
	for e in json.load(open(ISO + 'iso_639-2.json'))['639-2']:
		lang_iso.setdefault(e['alpha_3'], e['name'])
		if 'alpha_2' in e:
			lang_iso.setdefault(e['alpha_2'], e['name'])
	for e in json.load(open(ISO + 'iso_639-5.json'))['639-5']:
		lang_iso.setdefault(e['alpha_3'], e['name'])
	script_iso = {e['alpha_4']: e['name'] for e in json.load(open(ISO + 'iso_15924.json'))['15924']}
	country_iso = {}
	for e in json.load(open(ISO + 'iso_3166-1.json'))['3166-1']:
		country_iso[e['alpha_2']] = e.get('common_name', e['name'])

	missing = []

	def name_of(code, overrides, iso):
		if code in overrides:
			return overrides[code]
		if code in iso:
			return clean(iso[code])
		missing.append(code)
		return code

	# Script lists: "Latn Arab: dyo ha ..." lines. A language may appear in two
	# lists (one row per appearance, in order).
	lists_of = {}
	for line in sec['language_scripts']:
		script_list, langs = line.split(': ')
		for lang in langs.split(' '):
			lists_of.setdefault(lang, []).append(script_list)
	script_rows = []
	seen = {}
	for lang in languages:
		if lang not in lists_of:
			continue
		k = seen.get(lang, 0)
		seen[lang] = k + 1
		script_rows.append((lang, lists_of[lang][k]))

	plural_rows = [tuple(line.split(' | ', 1)) for line in sec['plural_rules']]

	w = []
	w.append('// Generated by scripts/gen_locale_tables.py from scripts/locale_codes.txt, do not edit.')
	w.append('//')
	w.append('// Constant rows of the locale tables: (code, English name) pairs for')
	w.append('// languages, (name, code) pairs for scripts, (code, name) pairs for countries,')
	w.append('// (language, blank-separated script codes) and (blank-separated locales,')
	w.append('// plural rules). Names are UTF-8; every array ends with an empty pair.')
	w.append('#pragma once')
	w.append('')
	w.append('struct LocaleTextPair {')
	w.append('\tconst char *first;')
	w.append('\tconst char *second;')
	w.append('};')
	w.append('')

	def emit(name, rows):
		w.append('inline constexpr int %s_ROWS = %d;' % (name.upper(), len(rows)))
		w.append('inline constexpr LocaleTextPair %s[] = {' % name)
		for a, b in rows:
			w.append('\t{ %s, %s },' % (c_string(a), c_string(b)))
		w.append('\t{ "", "" },')
		w.append('};')
		w.append('')

	emit('language_list', [(c, name_of(c, LANGUAGE_NAMES, lang_iso)) for c in languages])
	emit('script_list', [(name_of(c, SCRIPT_NAMES, script_iso), c) for c in scripts])
	emit('country_list', [(c, name_of(c, COUNTRY_NAMES, country_iso)) for c in countries])
	emit('language_script_list', script_rows)
	emit('plural_rules_list', plural_rows)
	if missing:
		sys.exit('no name for codes: ' + ' '.join(missing))
	open(OUT, 'w', encoding='utf-8').write('\n'.join(w))
	print('wrote %s: %d languages, %d scripts, %d countries, %d language scripts, %d plural rules' % (
		OUT, len(languages), len(scripts), len(countries), len(script_rows), len(plural_rows)))


main()
