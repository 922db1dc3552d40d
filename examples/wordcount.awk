# Counts lines and words, and the most frequent word.
{
	words += NF
	for (i = 1; i <= NF; i++)
		if (++count[$i] > best) {
			best = count[$i]
			word = $i
		}
}
END { print NR " lines, " words " words; most frequent: " word " (" best ")" }
