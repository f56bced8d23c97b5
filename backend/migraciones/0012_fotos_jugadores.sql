-- The players' photos and banners: a public bucket of WebP files up to 1 MiB,
-- each user writing and removing only inside the folder named by their own
-- id, with the two file names the player card editor makes; an administrator
-- may remove any photo of it.
insert into storage.buckets (id, name, public, file_size_limit, allowed_mime_types)
values ('fotos-jugadores', 'fotos-jugadores', true, 1048576, array['image/webp'])
on conflict (id) do nothing;

create function public.foto_propia(nombre text) returns boolean
language sql stable set search_path = ''
as $$
  select auth.uid() is not null
     and (storage.foldername(nombre))[1] = auth.uid()::text
     and nombre ~ '^[0-9a-f-]{36}/([0-9]{1,16}|banner-[0-9a-f-]{36})\.webp$'
$$;
grant execute on function public.foto_propia(text) to authenticated;

create policy fotos_jugadores_ver on storage.objects for select to authenticated
  using (bucket_id = 'fotos-jugadores' and (public.foto_propia(name) or public.es_admin()));
create policy fotos_jugadores_subir on storage.objects for insert to authenticated
  with check (bucket_id = 'fotos-jugadores' and public.foto_propia(name));
create policy fotos_jugadores_cambiar on storage.objects for update to authenticated
  using (bucket_id = 'fotos-jugadores' and public.foto_propia(name))
  with check (bucket_id = 'fotos-jugadores' and public.foto_propia(name));
create policy fotos_jugadores_borrar on storage.objects for delete to authenticated
  using (bucket_id = 'fotos-jugadores' and (public.foto_propia(name) or public.es_admin()));
